/*
 * Renders 256-pixel textures that repeat without a seam. Each painter gives Shade a per-pixel
 * function that weighs several noise layers into one number, which Mix turns into a colour between
 * two ends; felt and paper then get fibres drawn on top. The joins depend on the noise periods: a
 * divisor times its period must equal kTile, as 64 * 4 does, so change both together.
 */
#include "AssetArt.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTile = 256;
constexpr double kPi = 3.14159265358979323846;

// Small fixed-seed generator for placing strokes.
class TDraws {
public:
    explicit TDraws(uint64_t seed)
        : m_State(seed)
    {
    }
    double Next()
    {
        // Relies on unsigned overflow, which reduces the state modulo 2^64.
        m_State = m_State * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits fit a double exactly, giving a result from 0 up to but not including 1.
        return (m_State >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    uint64_t m_State;
};

template <typename F> QImage Shade(F colourAt)
{
    QImage image(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y) {
        // Format_RGB32 stores one QRgb per pixel, so a row can be written directly.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kTile; ++x)
            line[x] = colourAt(x, y).rgb();
    }
    return image;
}

// Short curved fibres, each drawn at every wrap offset so the tile stays seamless.
void DrawFibres(QImage& image, uint64_t seed, int count, double minLen, double maxLen, const QColor& lightC,
    const QColor& darkC, double width)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    TDraws draw(seed);
    for (int i = 0; i < count; ++i) {
        // Each draw advances the generator, so adding, removing or reordering one changes all
        // later strokes.
        const double x = draw.Next() * kTile, y = draw.Next() * kTile;
        const double a = draw.Next() * 2 * kPi;
        const double len = minLen + draw.Next() * (maxLen - minLen);
        // The control point moves sideways by up to 0.4 of the length; the curve goes half as far,
        // bowing by at most a fifth.
        const double bend = (draw.Next() - 0.5) * len * 0.8;
        const QColor c = draw.Next() < 0.5 ? lightC : darkC;
        QPainterPath path;
        const QPointF from(x, y), to(x + std::cos(a) * len, y + std::sin(a) * len);
        const QPointF mid = (from + to) / 2 + QPointF(-std::sin(a) * bend, std::cos(a) * bend);
        path.moveTo(from);
        path.quadTo(mid, to);
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        // One tile of shift each way is enough because strokes start inside the tile and are far
        // shorter than it.
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox)
                p.drawPath(path.translated(ox * kTile, oy * kTile));
    }
    p.end();
}

QImage Felt()
{
    const QColor a(24, 68, 40), b(38, 94, 58);
    QImage image = Shade([&](int x, int y) {
        const double mottle = Fbm(x / 64.0, y / 64.0, 0xF1u, 5, 4, 4);
        const double fuzz = Fbm(x / 8.0, y / 8.0, 0xF2u, 2, 32, 32);
        // Neighbouring pixels of the raw hash are unrelated, so it needs no period to hide the
        // tile edge.
        const double fine = LatticeValue(x, y, 0xF3u);
        // The weights add up to 1, which keeps the blend within the range Mix accepts without
        // clamping.
        return Mix(a, b, 0.40 * mottle + 0.30 * fuzz + 0.30 * fine);
    });
    DrawFibres(image, 0xFE17ULL, 3200, 2.0, 5.0, QColor(96, 156, 110, 44), QColor(6, 28, 14, 50), 0.6);
    return image;
}

QImage Cloth()
{
    const QColor a(78, 92, 110), b(128, 142, 160);
    // 256 / 4 gives 64 threads, an even number, so the over-and-under pattern continues across the
    // tile edge.
    constexpr int kThread = 4;
    return Shade([&](int x, int y) {
        const int tx = x / kThread, ty = y / kThread;
        // Sampling at pixel centres gives 0.125, 0.375, 0.625 and 0.875, symmetric about the
        // thread's middle.
        const double fx = (x % kThread + 0.5) / kThread, fy = (y % kThread + 0.5) / kThread;
        const bool warpOver = ((tx + ty) & 1) == 0;
        // Rounded threads: bright along their middle, darker where they dive.
        const double across = std::pow(std::sin(kPi * (warpOver ? fx : fy)), 0.7);
        const double along = 0.75 + 0.25 * std::sin(kPi * (warpOver ? fy : fx));
        // Hashing only the thread's index gives it one shade along its whole length.
        const double tone = warpOver ? LatticeValue(tx, 0, 0xC1u) : LatticeValue(0, ty, 0xC2u);
        const double mottle = Fbm(x / 64.0, y / 64.0, 0xC3u, 3, 4, 4);
        const double fine = LatticeValue(x, y, 0xC4u);
        const double v = 0.50 * across * along + 0.16 * tone + 0.24 * mottle + 0.10 * fine;
        return Mix(a, b, v);
    });
}

QImage DarkWood()
{
    const QColor lightC(108, 64, 34), darkC(50, 26, 12);
    return Shade([&](int x, int y) {
        const double warp = Fbm(x / 128.0, y / 64.0, 0xD1u, 4, 2, 4);
        // Exactly six bands fit the tile and warp itself repeats, so the sine meets itself at the
        // edge; a fractional count would leave a seam.
        const double t = y * 6.0 / kTile + 0.75 * warp;
        double band = 0.5 + 0.5 * std::sin(2 * kPi * t);
        // Cubing thins the dark bands: 0.5 drops to 0.125 while 1 stays 1.
        band = band * band * band;
        // Adding warp bends the fibres along with the bands, and the uneven divisors stretch them
        // along x.
        const double fibre = Fbm(x / 32.0, y / 2.0 + 6 * warp, 0xD2u, 2, 8, 128);
        const double streak = ValueNoise(x / 64.0, y / 4.0, 0xD5u, 4, 64);
        const double mottle = Fbm(x / 128.0, y / 64.0, 0xD3u, 3, 2, 4);
        const double fine = LatticeValue(x, y, 0xD4u);
        return Mix(lightC, darkC, 0.36 * band + 0.22 * fibre + 0.14 * streak + 0.18 * mottle + 0.10 * fine);
    });
}

QImage Paper()
{
    const QColor a(246, 240, 224), b(226, 214, 188);
    QImage image = Shade([&](int x, int y) {
        const double mottle = Fbm(x / 64.0, y / 64.0, 0xA1u, 4, 4, 4);
        const double cloud = Fbm(x / 128.0, y / 128.0, 0xA2u, 2, 2, 2);
        const double fine = LatticeValue(x, y, 0xA3u);
        return Mix(a, b, 0.45 * mottle + 0.35 * cloud + 0.20 * fine);
    });
    DrawFibres(image, 0xA9E5ULL, 420, 6.0, 18.0, QColor(255, 255, 250, 70), QColor(180, 160, 120, 38), 0.6);
    return image;
}

} // namespace

// Any n other than 1 to 3 gives paper, so the result is always a picture.
QImage DrawBackground(int n)
{
    switch (n) {
    case 1:
        return Felt();
    case 2:
        return Cloth();
    case 3:
        return DarkWood();
    default:
        return Paper();
    }
}
