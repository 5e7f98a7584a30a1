/*
 * Shrinks the middle of a board cell to a small picture, measures how far two pictures lie apart,
 * and names the piece a picture shows. SamplePicture averages the pixels of a window image,
 * PictureDistance compares two results, and TPieceModel holds labelled pictures against which
 * Classify judges a new one. The model measures the distances between its kinds once, when built,
 * and Classify scales its limits by them. The stored form holds only the labelled pictures, so
 * loading one measures again.
 */
#include "connector/CellPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double SpanOfPitch = 0.6;
// The widest square a picture may cover, in pixels: a pitch of about 400.
constexpr int MaxExtent = 256;

// Samples inside the circle the picture's square holds: 1, else 0.
constexpr std::array<uint8_t, PictureBytes> MakeCircle()
{
    std::array<uint8_t, PictureBytes> mask {};
    constexpr double middle = (PictureSide - 1) / 2.0;
    constexpr double radius = PictureSide / 2.0;
    for (int j = 0; j < PictureSide; ++j)
        for (int i = 0; i < PictureSide; ++i) {
            const double dx = i - middle, dy = j - middle;
            // The middle is 5.5 and the radius 6: sample (0, 0) gives 30.25 + 30.25 = 60.5, over
            // 36, and is out, while (0, 4) gives 30.25 + 2.25 = 32.5 and is in.
            const uint8_t in = dx * dx + dy * dy <= radius * radius ? 1 : 0;
            for (int ch = 0; ch < 3; ++ch)
                mask[static_cast<size_t>((j * PictureSide + i) * 3 + ch)] = in;
        }
    return mask;
}
constexpr std::array<uint8_t, PictureBytes> Circle = MakeCircle();

constexpr int CircleSamples()
{
    // Counts channels, not positions: 112 positions lie in the circle, so the result is 336.
    int n = 0;
    for (uint8_t m : Circle)
        n += m;
    return n;
}

// The share of pixel k, which covers [k - 0.5, k + 0.5), inside [a, b).
inline float Share(int k, double a, double b)
{
    // For [10.2, 12.2) pixel 10 gives 0.3, pixel 11 gives 1 and pixel 12 gives 0.7, together the
    // length 2. A pixel outside would come out negative, hence the outer max.
    return static_cast<float>(std::max(0.0, std::min(b, k + 0.5) - std::max(a, k - 0.5)));
}

// FromBytes refuses any other number, so a change of the stored layout needs a new one here.
constexpr uint8_t ModelVersion = 1;

} // namespace

double TBoardGrid::PictureSpan() const
{
    // The smaller pitch keeps the square inside the cell both ways: 40 x 42 gives a side of 24.
    return SpanOfPitch * std::min(PitchX, PitchY);
}

bool SamplePicture(const TPixelImage& image, double cx, double cy, double side, TCellPicture& out)
{
    // Written as a negation so that a NaN side is refused too.
    if (!(side > 0))
        return false;
    const double left = cx - side / 2, top = cy - side / 2, step = side / PictureSide;
    // The first and last pixels the square touches: centre 100 and side 24 give left 88 and pixels
    // 88 to 112, the two outer ones covered by half.
    const int x0 = static_cast<int>(std::floor(left + 0.5)), x1 = static_cast<int>(std::ceil(left + side - 0.5));
    const int y0 = static_cast<int>(std::floor(top + 0.5)), y1 = static_cast<int>(std::ceil(top + side - 0.5));
    // The extent limit protects the fixed columns buffer below. A refusal leaves out untouched.
    if (x0 < 0 || y0 < 0 || x1 >= image.Width || y1 >= image.Height || x1 - x0 + 1 > MaxExtent)
        return false;
    const int extent = x1 - x0 + 1;
    // The shares down a sample add up to step and so do those across, so dividing by step squared
    // turns the weighted sum into a mean.
    const float area = static_cast<float>(step * step);
    // One band of rows at a time, summed down each column, then across.
    std::array<float, 3 * MaxExtent> columns;
    for (int j = 0; j < PictureSide; ++j) {
        const double a = top + j * step, b = a + step;
        std::fill_n(columns.begin(), 3 * extent, 0.0f);
        // The clamp to y0 and y1 keeps rounding in a and b from reaching rows outside the checked
        // range.
        for (int y = std::max(y0, static_cast<int>(std::floor(a + 0.5)));
             y <= std::min(y1, static_cast<int>(std::ceil(b - 0.5))); ++y) {
            const float w = Share(y, a, b);
            if (w <= 0)
                continue;
            // Rows lie one after another, Width pixels each; starting at x0 makes columns entry 0
            // stand for pixel x0.
            const uint32_t* row = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width) + x0;
            float* sum = columns.data();
            for (int x = 0; x < extent; ++x, sum += 3) {
                const uint32_t p = row[x];
                sum[0] += w * static_cast<float>((p >> 16) & 0xff);
                sum[1] += w * static_cast<float>((p >> 8) & 0xff);
                sum[2] += w * static_cast<float>(p & 0xff);
            }
        }
        for (int i = 0; i < PictureSide; ++i) {
            const double c = left + i * step, d = c + step;
            float r = 0, g = 0, bl = 0;
            for (int x = std::max(x0, static_cast<int>(std::floor(c + 0.5)));
                 x <= std::min(x1, static_cast<int>(std::ceil(d - 0.5))); ++x) {
                const float w = Share(x, c, d);
                const float* sum = columns.data() + 3 * (x - x0);
                r += w * sum[0];
                g += w * sum[1];
                bl += w * sum[2];
            }
            // Brightness, and red and blue against green: the sides' colours
            // weigh as much as the shapes, which anti-aliasing blurs.
            r /= area;
            g /= area;
            bl /= area;
            uint8_t* sample = out.data() + static_cast<size_t>((j * PictureSide + i) * 3);
            sample[0] = static_cast<uint8_t>(std::clamp((r + 2 * g + bl) / 4 + 0.5f, 0.0f, 255.0f));
            // The extra 0.5 rounds to nearest, and the clamp is needed: pure red gives 127.5 +
            // 128.5 = 256, stored as 255.
            sample[1] = static_cast<uint8_t>(std::clamp((r - g) / 2 + 128.5f, 0.0f, 255.0f));
            sample[2] = static_cast<uint8_t>(std::clamp((bl - g) / 2 + 128.5f, 0.0f, 255.0f));
        }
    }
    return true;
}

double PictureDistance(const TCellPicture& a, const TCellPicture& b)
{
    int sum = 0;
    for (size_t k = 0; k < a.size(); ++k)
        sum += Circle[k] * std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k]));
    return static_cast<double>(sum) / CircleSamples();
}

TPieceModel::TPieceModel(std::vector<TReference> references)
    : m_References(std::move(references))
{
    // Codes index arrays of 15 from here on, so strays must go before Measure runs.
    std::erase_if(m_References, [](const TReference& r) { return r.Code < 0 || r.Code > 14; });
    Measure();
}

void TPieceModel::Measure()
{
    m_Separation.fill(-1);
    m_Nearest.fill(-1);
    for (size_t i = 0; i < m_References.size(); ++i) {
        for (size_t j = i + 1; j < m_References.size(); ++j) {
            const int a = m_References[i].Code, b = m_References[j].Code;
            // Two looks of one kind may be close without making that kind harder to tell from
            // others.
            if (a == b)
                continue;
            const double d = PictureDistance(m_References[i].Picture, m_References[j].Picture);
            for (const auto& [code, other] : {std::pair {a, b}, std::pair {b, a}}) {
                double& s = m_Separation[static_cast<size_t>(code)];
                // A negative value means no pair has been seen yet; on a tie the first pair found
                // stays.
                if (s < 0 || d < s) {
                    s = d;
                    m_Nearest[static_cast<size_t>(code)] = other;
                }
            }
        }
    }
}

double TPieceModel::Separation(int code, int* nearest) const
{
    // A code out of range leaves nearest unwritten.
    if (code < 0 || code > 14)
        return -1;
    if (nearest)
        *nearest = m_Nearest[static_cast<size_t>(code)];
    return m_Separation[static_cast<size_t>(code)];
}

TCellVerdict TPieceModel::Classify(const TCellPicture& picture) const
{
    std::array<double, 15> nearest;
    nearest.fill(std::numeric_limits<double>::infinity());
    for (const TReference& r : m_References) {
        double& d = nearest[static_cast<size_t>(r.Code)];
        d = std::min(d, PictureDistance(r.Picture, picture));
    }
    TCellVerdict verdict;
    int best = -1;
    // A tie goes to the lower code, but then Second equals Best and the margin test below answers
    // unsure.
    for (int code = 0; code < 15; ++code)
        if (std::isfinite(nearest[static_cast<size_t>(code)])
            && (best < 0 || nearest[static_cast<size_t>(code)] < nearest[static_cast<size_t>(best)]))
            best = code;
    if (best < 0) {
        verdict.Code = UnsureCode;
        return verdict;
    }
    double second = std::numeric_limits<double>::infinity();
    for (int code = 0; code < 15; ++code)
        if (code != best)
            second = std::min(second, nearest[static_cast<size_t>(code)]);
    verdict.Best = nearest[static_cast<size_t>(best)];
    verdict.Second = second;
    const double separation = m_Separation[static_cast<size_t>(best)];
    const double limit = AcceptShare * separation;
    // With separation 20 the limit is 8: distances 5 and 16 are sure, 5 and 12 are not, as the gap
    // is only 7. A model with a single kind has separation -1 and is never sure.
    const bool sure = separation > 0 && verdict.Best <= limit && verdict.Second - verdict.Best >= limit;
    verdict.Code = sure ? best : UnsureCode;
    return verdict;
}

std::string TPieceModel::ToBytes() const
{
    std::string bytes;
    bytes.reserve(4 + m_References.size() * (1 + PictureBytes));
    bytes += static_cast<char>(ModelVersion);
    bytes += static_cast<char>(PictureSide);
    // The count goes low byte first: 300 is stored as 44, 1.
    bytes += static_cast<char>(m_References.size() & 0xff);
    bytes += static_cast<char>(m_References.size() >> 8);
    for (const TReference& r : m_References) {
        bytes += static_cast<char>(r.Code);
        bytes.append(reinterpret_cast<const char*>(r.Picture.data()), r.Picture.size());
    }
    return bytes;
}

TPieceModel TPieceModel::FromBytes(const std::string& bytes)
{
    if (bytes.size() < 4 || static_cast<uint8_t>(bytes[0]) != ModelVersion
        || static_cast<uint8_t>(bytes[1]) != PictureSide)
        return {};
    // The casts to uint8_t keep bytes of 128 and more from turning negative where char is signed.
    const size_t count = static_cast<uint8_t>(bytes[2]) | static_cast<size_t>(static_cast<uint8_t>(bytes[3])) << 8;
    // An exact size match keeps the copying below inside the string.
    if (bytes.size() != 4 + count * (1 + PictureBytes))
        return {};
    std::vector<TReference> references(count);
    for (size_t i = 0; i < count; ++i) {
        const char* at = bytes.data() + 4 + i * (1 + PictureBytes);
        references[i].Code = static_cast<uint8_t>(at[0]);
        // One bad code rejects the whole model, where the constructor would just drop that
        // picture.
        if (references[i].Code > 14)
            return {};
        std::copy_n(reinterpret_cast<const uint8_t*>(at + 1), PictureBytes, references[i].Picture.begin());
    }
    return TPieceModel(std::move(references));
}
