#include "AssetArt.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kInk(46, 26, 10);
constexpr double kPi = 3.14159265358979323846;

// Fills a rectangle outline of the given width inside box.
void FillRing(QPainter& p, const QRect& box, int width, const QColor& color)
{
    p.fillRect(QRect(box.left(), box.top(), box.width(), width), color);
    p.fillRect(QRect(box.left(), box.bottom() - width + 1, box.width(), width), color);
    p.fillRect(QRect(box.left(), box.top(), width, box.height()), color);
    p.fillRect(QRect(box.right() - width + 1, box.top(), width, box.height()), color);
}

// Draws text with its ink centred horizontally on centre.x(); vertically the
// ideographic em box is centred on centre.y() (so 一 sits at mid height).
void DrawCentred(QPainter& p, const QString& text, const QFont& font, QPointF centre, const QColor& color)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    const double em = font.pixelSize();
    const double dx = centre.x() - ink.center().x();
    const double dy = centre.y() + 0.38 * em;
    p.save();
    p.translate(dx, dy);
    p.fillPath(path, color);
    p.restore();
}

// Warm light wood: broad growth rings bent by noise, long fibre streaks and a
// little mottling; slightly darker towards the edges, with a bevelled rim.
void FillBoardWood(QImage& image, const TBoardStyle& s)
{
    const QColor light(242, 204, 140), dark(201, 146, 80);
    const int w = image.width(), h = image.height();
    const double ring = s.Pitch * 1.3;
    const uint32_t seed = s.Seed;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double warp = Fbm(x / 260.0, y / 90.0, seed, 4);
            const double t = y / ring + 2.2 * warp + 0.25 * std::sin(x / 120.0 + y / 230.0);
            double band = 0.5 + 0.5 * std::sin(2 * kPi * t);
            band = std::pow(band, 4.0);
            double streak = Fbm(x / 140.0, y / 2.6 + 2.0 * warp, seed + 7, 3);
            streak = std::clamp((streak - 0.35) / 0.4, 0.0, 1.0);
            const double fine = LatticeValue(x, y, seed + 11);
            const double mottle = Fbm(x / 90.0, y / 70.0, seed + 13, 2);
            const double v = 0.34 * band + 0.30 * streak + 0.22 * mottle + 0.05 * fine;
            QColor c = Mix(light, dark, v);
            // Gentle darkening towards the picture edges and a two-pixel bevel.
            const int e = std::min({x, y, w - 1 - x, h - 1 - y});
            double k = 1.0 - 0.12 * std::exp(-e / (0.03 * w));
            const bool litSide = e == x || e == y;
            if (e == 0)
                k *= litSide ? 1.08 : 0.70;
            else if (e == 1)
                k *= litSide ? 1.04 : 0.86;
            c = QColor(std::clamp(int(c.red() * k), 0, 255), std::clamp(int(c.green() * k), 0, 255),
                std::clamp(int(c.blue() * k), 0, 255));
            line[x] = c.rgb();
        }
    }
}

// Little L-shaped marks around point (c, r); at the board edge only the
// inward half.
void DrawPointMarks(QPainter& p, const TBoardStyle& s, int c, int r, const QColor& color)
{
    const int gx = s.Grid(c), gy = s.Grid(r);
    const int L = s.Line, gap = s.MarkGap, arm = s.MarkArm;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            if ((c == 0 && sx < 0) || (c == 8 && sx > 0))
                continue;
            // Column and row of the mark's own lines, mirrored about the grid line.
            const int vx = sx > 0 ? s.LineLo(gx) + L + gap : s.LineLo(gx) - gap - L;
            const int hy = sy > 0 ? s.LineLo(gy) + L + gap : s.LineLo(gy) - gap - L;
            // Vertical arm: from the corner outward along y.
            const int vy0 = sy > 0 ? hy : hy - arm + L;
            p.fillRect(QRect(vx, vy0, L, arm), color);
            const int hx0 = sx > 0 ? vx : vx - arm + L;
            p.fillRect(QRect(hx0, hy, arm, L), color);
        }
}

} // namespace

int TBoardStyle::FrameLeft() const
{
    return LineLo(Grid(0)) - FrameGap - FrameHeavy - FrameSpace - Line;
}
int TBoardStyle::FrameTop() const
{
    return LineLo(Grid(0)) - FrameGap - FrameHeavy - FrameSpace - Line;
}
int TBoardStyle::FrameRight() const
{
    return LineLo(Grid(8)) + Line + FrameGap + FrameHeavy + FrameSpace + Line;
}
int TBoardStyle::FrameBottom() const
{
    return LineLo(Grid(9)) + Line + FrameGap + FrameHeavy + FrameSpace + Line;
}

TBoardStyle BoardStyleFor(const TSizeSet& set)
{
    TBoardStyle s;
    s.Width = set.Width;
    s.Height = set.Height;
    s.Pitch = set.Pitch;
    s.First = set.First;
    const int P = set.Pitch;
    s.Line = P >= 48 ? 2 : 1;
    s.FrameGap = static_cast<int>(std::lround(P * 0.14));
    s.FrameHeavy = P / 13;
    s.FrameSpace = P >= 40 ? 3 : 2;
    s.MarkGap = P / 13;
    s.MarkArm = P / 5;
    s.RiverPx = P * 0.66;
    s.NumberPx = P * 0.5;
    s.Seed = 0x4B31u + static_cast<uint32_t>(P);
    return s;
}

TBoardStyle MiniBoardStyle()
{
    TBoardStyle s;
    s.Width = 180;
    s.Height = 198;
    s.Pitch = 18;
    s.First = 9;
    s.Line = 1;
    s.FrameGap = 3;
    s.FrameHeavy = 2;
    s.FrameSpace = 1;
    s.MarkGap = 1;
    s.MarkArm = 3;
    s.RiverPx = 11;
    s.NumberPx = 0;
    s.Seed = 0x4B18u;
    return s;
}

QImage DrawBoard(const TBoardStyle& s, const TArtFonts& fonts)
{
    QImage image(s.Width, s.Height, QImage::Format_RGB32);
    FillBoardWood(image, s);

    QPainter p(&image);
    const int L = s.Line;
    const int left = s.LineLo(s.Grid(0)), right = s.LineLo(s.Grid(8)) + L;
    const int top = s.LineLo(s.Grid(0)), bottom = s.LineLo(s.Grid(9)) + L;

    // Frame: a heavy line, then a thin one further out.
    const QRect heavy(QPoint(left - s.FrameGap - s.FrameHeavy, top - s.FrameGap - s.FrameHeavy),
        QPoint(right - 1 + s.FrameGap + s.FrameHeavy, bottom - 1 + s.FrameGap + s.FrameHeavy));
    FillRing(p, heavy, s.FrameHeavy, kInk);
    const QRect thin = heavy.adjusted(-s.FrameSpace - L, -s.FrameSpace - L, s.FrameSpace + L, s.FrameSpace + L);
    FillRing(p, thin, L, kInk);

    // Ranks.
    for (int r = 0; r < 10; ++r)
        p.fillRect(QRect(left, s.LineLo(s.Grid(r)), right - left, L), kInk);
    // Files: the edge ones run through, the inner ones stop at the river.
    for (int c = 0; c < 9; ++c) {
        const int x = s.LineLo(s.Grid(c));
        if (c == 0 || c == 8) {
            p.fillRect(QRect(x, top, L, bottom - top), kInk);
        } else {
            p.fillRect(QRect(x, top, L, s.LineLo(s.Grid(4)) + L - top), kInk);
            p.fillRect(QRect(x, s.LineLo(s.Grid(5)), L, bottom - s.LineLo(s.Grid(5))), kInk);
        }
    }

    // Palace diagonals.
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(kInk, L * 1.15, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    for (int r0 : {0, 7}) {
        p.drawLine(QPointF(s.LineMid(s.Grid(3)), s.LineMid(s.Grid(r0))),
            QPointF(s.LineMid(s.Grid(5)), s.LineMid(s.Grid(r0 + 2))));
        p.drawLine(QPointF(s.LineMid(s.Grid(5)), s.LineMid(s.Grid(r0))),
            QPointF(s.LineMid(s.Grid(3)), s.LineMid(s.Grid(r0 + 2))));
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    // Cannon and pawn points.
    for (int r : {2, 7})
        for (int c : {1, 7})
            DrawPointMarks(p, s, c, r, kInk);
    for (int r : {3, 6})
        for (int c : {0, 2, 4, 6, 8})
            DrawPointMarks(p, s, c, r, kInk);

    // River text.
    if (s.RiverPx > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = ArtFont(fonts.Text, s.RiverPx, true);
        const double y = (s.LineMid(s.Grid(4)) + s.LineMid(s.Grid(5))) / 2.0;
        const QColor river(kInk.red(), kInk.green(), kInk.blue(), 225);
        const QString text = QStringLiteral("楚河汉界");
        const double at[4] = {1.5, 2.5, 5.5, 6.5};
        for (int i = 0; i < 4; ++i) {
            const double x = s.LineMid(s.Grid(0)) + at[i] * s.Pitch;
            DrawCentred(p, text.mid(i, 1), font, QPointF(x, y), river);
        }
    }
    p.end();
    return image;
}

QImage DrawFileNumbers(const TBoardStyle& s, const TArtFonts& fonts, bool turned)
{
    QImage image(s.Width, s.Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = ArtFont(fonts.Text, s.NumberPx, true);
    const QString chinese = QStringLiteral("一二三四五六七八九");
    const QString digits = QStringLiteral("\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19");
    const double topY = s.FrameTop() / 2.0;
    const double bottomY = (s.FrameBottom() + s.Height) / 2.0;
    for (int c = 0; c < 9; ++c) {
        const double x = s.LineMid(s.Grid(c));
        // Each side counts the files from its own right: red in numerals, black
        // in digits. Normal view: red at the bottom, so red's 一 is at the
        // picture's right and black's １ at its left; turned, the other way.
        const QString bottom = turned ? digits.mid(8 - c, 1) : chinese.mid(8 - c, 1);
        const QString top = turned ? chinese.mid(c, 1) : digits.mid(c, 1);
        DrawCentred(p, bottom, font, QPointF(x, bottomY), kInk);
        DrawCentred(p, top, font, QPointF(x, topY), kInk);
    }
    p.end();
    return image;
}
