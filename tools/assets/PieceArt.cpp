#include "AssetArt.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

const QString kRedNames = QStringLiteral("帅仕相马车炮兵");
const QString kBlackNames = QStringLiteral("将士象马车炮卒");

const QColor kRedInk(172, 20, 16);
const QColor kBlackInk(28, 24, 22);

struct TDiscShape {
    double Centre; // disc centre (both axes)
    double Radius; // outer radius
    double Face; // radius of the flat face inside the rim
    double WallWidth; // rise from the face to the rim top
    double OuterFrom; // where the rounded outer edge begins
};

// Slope dh/dr of the disc surface at distance r from the centre: a slightly
// domed face, an inner wall rising to the rim, a flat rim top and a rounded
// outer edge.
double Slope(const TDiscShape& d, double r)
{
    if (r < d.Face)
        return -0.10 * (r / d.Face);
    if (r < d.Face + d.WallWidth)
        return 0.95 * std::sin(kPi * (r - d.Face) / d.WallWidth);
    if (r < d.OuterFrom)
        return 0.0;
    const double q = std::min(1.0, (r - d.OuterFrom) / (d.Radius - d.OuterFrom));
    return -2.6 * std::pow(q, 1.4);
}

// The wooden disc: per-pixel shading of the carved surface from a light at
// the top left, 4x4 samples per pixel for smooth edges.
QImage DrawDisc(int size, const TDiscShape& d, uint32_t seed)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QColor light(247, 224, 180), dark(210, 166, 106);
    const double angle = 0.35 + 0.9 * LatticeValue(1, 2, seed);
    const double ca = std::cos(angle), sa = std::sin(angle);
    double lx = -1.0, ly = -1.25, lz = 1.7;
    const double ln = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ln;
    ly /= ln;
    lz /= ln;
    constexpr int kSub = 4;
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            double sr = 0, sg = 0, sb = 0;
            int inside = 0;
            for (int j = 0; j < kSub; ++j)
                for (int i = 0; i < kSub; ++i) {
                    const double px = x + (i + 0.5) / kSub, py = y + (j + 0.5) / kSub;
                    const double dx = px - d.Centre, dy = py - d.Centre;
                    const double r = std::sqrt(dx * dx + dy * dy);
                    if (r > d.Radius)
                        continue;
                    ++inside;
                    // Wood, in coordinates relative to the disc so every size looks alike.
                    const double u = (dx * ca + dy * sa) / d.Radius, w = (-dx * sa + dy * ca) / d.Radius;
                    const double t = u * 2.2 + 0.9 * Fbm(u * 1.2 + 3, w * 1.2 + 5, seed, 3);
                    double band = 0.5 + 0.5 * std::sin(2 * kPi * t);
                    band = band * band * band;
                    const double fibre = ValueNoise(u * 2 + 7, w * 14 + 9, seed + 3);
                    const double mottle = Fbm(u * 1.5 + 11, w * 1.5 + 13, seed + 5, 2);
                    QColor base = Mix(light, dark, 0.34 * band + 0.18 * fibre + 0.22 * mottle);
                    // Lighting from the surface slope.
                    const double s = Slope(d, r);
                    double nx = 0, ny = 0;
                    if (r > 1e-6) {
                        nx = -s * dx / r;
                        ny = -s * dy / r;
                    }
                    const double nn = std::sqrt(nx * nx + ny * ny + 1);
                    const double shade = (nx * lx + ny * ly + lz) / nn / lz;
                    double k = 0.30 + 0.70 * shade;
                    if (r < d.Face)
                        k *= 0.975;
                    // A thin dark edge so the disc stands out on the board.
                    if (r > d.Radius - 0.85)
                        k *= 0.62;
                    sr += std::clamp(base.redF() * k, 0.0, 1.0);
                    sg += std::clamp(base.greenF() * k, 0.0, 1.0);
                    sb += std::clamp(base.blueF() * k, 0.0, 1.0);
                }
            if (!inside)
                continue;
            const double a = inside / double(kSub * kSub);
            // Average colour of the covered samples, premultiplied by coverage.
            const int ia = int(std::lround(a * 255));
            const int ir = int(std::lround(sr / inside * a * 255));
            const int ig = int(std::lround(sg / inside * a * 255));
            const int ib = int(std::lround(sb / inside * a * 255));
            line[x] = qRgba(std::min(ir, ia), std::min(ig, ia), std::min(ib, ia), ia);
        }
    }
    return image;
}

// Draws one character with its ink centred on centre. The baseline is put on
// whole pixels so the hinted strokes stay sharp.
void DrawCharacter(QPainter& p, const QString& ch, const QFont& font, QPointF centre, const QColor& color)
{
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(ch);
    const QPointF at = centre - ink.center();
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(std::round(at.x()), std::round(at.y())), ch);
}

} // namespace

QImage DrawPiece(int size, bool red, int kind, const TArtFonts& fonts, bool mini)
{
    TDiscShape d;
    d.Centre = size / 2.0;
    d.Radius = (size - 2) / 2.0;
    const double rim = mini ? 1.4 : std::clamp(0.14 * d.Radius, 1.6, 4.5);
    d.Face = d.Radius - rim;
    d.WallWidth = 0.42 * rim;
    d.OuterFrom = d.Radius - 0.45 * rim;
    const uint32_t seed
        = 0x5EEDu + static_cast<uint32_t>(kind) * 17u + (red ? 0u : 131u) + static_cast<uint32_t>(size) * 1009u;
    QImage image = DrawDisc(size, d, seed);

    const QColor ink = red ? kRedInk : kBlackInk;
    const QColor glint(255, 247, 228, 130);
    const bool engrave = !mini && d.Radius >= 20; // a light edge below the strokes
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF c(d.Centre, d.Centre);

    double charRoom; // radius the character must stay within
    if (!mini) {
        const double ringW = std::max(1.0, d.Radius / 13.0);
        const double ringR = d.Face - std::max(0.7, 0.06 * d.Radius) - ringW / 2;
        p.setBrush(Qt::NoBrush);
        if (engrave) {
            p.setPen(QPen(glint, ringW));
            p.drawEllipse(c + QPointF(1, 1), ringR, ringR);
        }
        p.setPen(QPen(ink, ringW));
        p.drawEllipse(c, ringR, ringR);
        charRoom = ringR - ringW / 2;
    } else {
        charRoom = d.Face;
    }

    const QString name = (red ? kRedNames : kBlackNames).mid(kind, 1);
    // Below about 32 pixels the serif's thin horizontals fade; the sans keeps them.
    const bool compact = size < 32;
    QFont font = ArtFont(compact ? fonts.Compact : fonts.Piece, charRoom * (mini ? 1.62 : compact ? 1.52 : 1.5), true);
    font.setHintingPreference(QFont::PreferFullHinting);
    if (engrave)
        DrawCharacter(p, name, font, c + QPointF(1, 1), glint);
    DrawCharacter(p, name, font, c, ink);
    p.end();
    return image;
}

QImage DrawMoveMarker(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = size < 32 ? 2.0 : size < 48 ? 2.5 : 3.0;
    const double outline = t + 2.0;
    const double e = outline / 2.0; // keeps the dark outline inside the picture
    const double arm = std::round(size * 0.3);
    QPainterPath path;
    const double lo = e, hi = size - e;
    path.moveTo(lo + arm, lo);
    path.lineTo(lo, lo);
    path.lineTo(lo, lo + arm);
    path.moveTo(hi - arm, lo);
    path.lineTo(hi, lo);
    path.lineTo(hi, lo + arm);
    path.moveTo(lo + arm, hi);
    path.lineTo(lo, hi);
    path.lineTo(lo, hi - arm);
    path.moveTo(hi - arm, hi);
    path.lineTo(hi, hi);
    path.lineTo(hi, hi - arm);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(6, 36, 110, 210), outline, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(path);
    p.setPen(QPen(QColor(40, 150, 255), t, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // Shorten the bright stroke a little so the outline caps its ends.
    QPainterPath inner;
    const double a2 = arm - 1.0;
    inner.moveTo(lo + a2, lo);
    inner.lineTo(lo, lo);
    inner.lineTo(lo, lo + a2);
    inner.moveTo(hi - a2, lo);
    inner.lineTo(hi, lo);
    inner.lineTo(hi, lo + a2);
    inner.moveTo(lo + a2, hi);
    inner.lineTo(lo, hi);
    inner.lineTo(lo, hi - a2);
    inner.moveTo(hi - a2, hi);
    inner.lineTo(hi, hi);
    inner.lineTo(hi, hi - a2);
    p.drawPath(inner);
    p.end();
    return image;
}

QImage DrawLamp(int size, bool lit)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = size / 16.0;
    const QPointF c(size / 2.0, size / 2.0);
    const double outer = size / 2.0 - 0.5;
    const double glass = 5.4 * k;

    // Metal bezel.
    QLinearGradient bezel(QPointF(0, 0), QPointF(size, size));
    bezel.setColorAt(0, QColor(222, 218, 210));
    bezel.setColorAt(0.5, QColor(140, 134, 126));
    bezel.setColorAt(1, QColor(58, 54, 50));
    p.setPen(QPen(QColor(40, 34, 28), 0.8));
    p.setBrush(bezel);
    p.drawEllipse(c, outer, outer);
    if (lit) {
        QRadialGradient glow(c, outer);
        glow.setColorAt(glass / outer, QColor(120, 255, 120, 200));
        glow.setColorAt(1, QColor(60, 220, 60, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, outer - 0.5, outer - 0.5);
    }

    // Glass.
    QRadialGradient g(c, glass, c - QPointF(1.6 * k, 1.6 * k));
    if (lit) {
        g.setColorAt(0, QColor(236, 255, 226));
        g.setColorAt(0.35, QColor(96, 236, 92));
        g.setColorAt(1, QColor(8, 118, 28));
    } else {
        g.setColorAt(0, QColor(206, 206, 204));
        g.setColorAt(0.4, QColor(140, 140, 138));
        g.setColorAt(1, QColor(74, 74, 72));
    }
    p.setPen(QPen(QColor(30, 30, 28, 200), 0.7));
    p.setBrush(g);
    p.drawEllipse(c, glass, glass);

    // Highlight.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, lit ? 190 : 120));
    p.drawEllipse(QRectF(c.x() - 3.6 * k, c.y() - 3.9 * k, 3.6 * k, 2.4 * k));
    p.end();
    return image;
}
