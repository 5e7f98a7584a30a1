/*
 * Chooses the CJK fonts used for lettering and supplies the noise and colour blending that
 * textures are built from. FindArtFonts walks preference lists and accepts a family only after a
 * probe font from ArtFont passes the glyph check. The noise is layered: Fbm sums octaves of
 * ValueNoise, which interpolates LatticeValue hashes at the cell corners. It keeps no state, so a
 * value depends only on coordinates, seed and periods.
 */
#include "AssetArt.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QStringList>

#include <algorithm>
#include <cmath>

// Picture sets: board picture size, cell pitch, first cell edge, lamp size.
// Lamps sit at (8, 8) and (W - 24, ...), so a 16-pixel lamp keeps an 8-pixel
// edge on every side.
const std::array<TSizeSet, 3> kSizeSets = {{
    {"small", 292, 318, 26, 29, 16},
    {"medium", 432, 472, 40, 36, 16},
    {"large", 572, 626, 54, 43, 16},
}};

namespace {

// Every character drawn; a family qualifies only when it has them all.
const QString kNeededText = QStringLiteral("帅仕相马车炮兵将士象卒楚河汉界一二三四五六七八九"
                                           "\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19");

bool FamilyUsable(const QString& family, bool bold)
{
    if (!QFontDatabase::families().contains(family))
        return false;
    QFont f = ArtFont(family, 32, bold);
    // Qt quietly substitutes another family when it cannot match a request, so the resolved name
    // is compared with the one asked for.
    if (QFontInfo(f).family() != family)
        return false;
    const QRawFont raw = QRawFont::fromFont(f);
    if (!raw.isValid())
        return false;
    // One QChar is a whole character here because kNeededText stays inside the BMP; anything
    // beyond would arrive as surrogate halves.
    for (QChar ch : kNeededText)
        if (!raw.supportsCharacter(ch))
            return false;
    return true;
}

QString FirstUsable(const QStringList& families, bool bold)
{
    for (const QString& f : families)
        if (FamilyUsable(f, bold))
            return f;
    return {};
}

} // namespace

bool FindArtFonts(TArtFonts& fonts, QString& error)
{
    const QStringList piece = {"Noto Serif CJK SC", "Source Han Serif SC", "Noto Serif CJK TC", "Noto Serif CJK JP",
        "Noto Sans CJK SC", "Source Han Sans SC"};
    const QStringList text = {"Noto Serif CJK SC", "Source Han Serif SC", "Noto Sans CJK SC", "Source Han Sans SC",
        "Noto Serif CJK TC", "Noto Sans CJK TC"};
    fonts.Piece = FirstUsable(piece, true);
    fonts.Compact = FirstUsable({"Noto Sans CJK SC", "Source Han Sans SC", "Noto Sans CJK TC"}, true);
    // Runs before the check below, so Compact can be empty only when Piece is, and that check need
    // not test it.
    if (fonts.Compact.isEmpty())
        fonts.Compact = fonts.Piece;
    fonts.Text = FirstUsable(text, true);
    if (fonts.Piece.isEmpty() || fonts.Text.isEmpty()) {
        error = QStringLiteral("No usable CJK font found. Tried: %1. Install fonts-noto-cjk.")
                    .arg((piece + text).join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

QFont ArtFont(const QString& family, double pixelSize, bool bold)
{
    QFont f(family);
    // Qt wants whole pixel sizes above zero: 14.5 becomes 15, and 0.3 is lifted from 0 to 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Without NoFontMerging a missing character would be drawn from another family.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double LatticeValue(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B9u;
    // The unsigned cast lets negative coordinates and large products wrap with defined results.
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0x1000000);
}

double ValueNoise(double x, double y, uint32_t seed, int periodX, int periodY)
{
    // A plain cast would round towards zero; floor puts -0.25 in cell -1 with offset 0.75.
    const double fx = std::floor(x), fy = std::floor(y);
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    int x1 = x0 + 1, y1 = y0 + 1;
    // % keeps the sign of v, hence the added p: with period 4, -1 becomes 3 and 4 becomes 0.
    // Period 0 means no wrapping.
    auto wrap = [](int v, int p) { return p > 0 ? ((v % p) + p) % p : v; };
    x0 = wrap(x0, periodX);
    x1 = wrap(x1, periodX);
    y0 = wrap(y0, periodY);
    y1 = wrap(y1, periodY);
    double tx = x - fx, ty = y - fy;
    // This fade has zero slope at both ends, so cells join without creases; 0.25 becomes about
    // 0.104.
    tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    const double a = LatticeValue(x0, y0, seed), b = LatticeValue(x1, y0, seed);
    const double c = LatticeValue(x0, y1, seed), d = LatticeValue(x1, y1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

double Fbm(double x, double y, uint32_t seed, int octaves, int periodX, int periodY)
{
    double sum = 0, amp = 0.5, norm = 0;
    // The average of two noises has less contrast; stretch it back around 0.5.
    for (int o = 0; o < octaves; ++o) {
        // Two lattices half a cell apart hide the grid lines plain value noise shows.
        const uint32_t s = seed + 101u * static_cast<uint32_t>(o);
        sum += amp * 0.5
            * (ValueNoise(x, y, s, periodX, periodY) + ValueNoise(x + 0.5, y + 0.5, s + 53u, periodX, periodY));
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
        // Periods double with the coordinates, so every octave repeats over the caller's original
        // span.
        periodX *= 2;
        periodY *= 2;
    }
    // Dividing by norm keeps the average in 0 to 1 for any octave count from 1 up. The stretch
    // takes 0.7 to 0.82, while 0.9 reaches 1.14 and is clamped.
    return std::clamp(0.5 + 1.6 * (sum / norm - 0.5), 0.0, 1.0);
}

QColor Mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
