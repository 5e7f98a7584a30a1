// Making a scheme from the other program's board in its initial position:
// the pitch from the twin of the square under the point, the grid in real
// numbers from the lines of the empty rows, the pictures and signatures of
// the fourteen kinds, and the proof that the scheme reads the board back.
#include "connector/Recognition.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

namespace {

constexpr int ProbeSide = 16;
// The twin square lies at least this far right of the point: eight pitches
// of 17 pixels, the smallest pitch looked for.
constexpr int TwinStart = 136;
// Kinds whose pictures lie closer than this (0 to 255) cannot be told apart.
constexpr double MinSeparation = 4.0;
// A line must stand out of its surroundings by this much brightness.
constexpr double MinLineContrast = 6.0;

int Luma(uint32_t p)
{
    return (77 * static_cast<int>((p >> 16) & 0xff) + 150 * static_cast<int>((p >> 8) & 0xff)
               + 29 * static_cast<int>(p & 0xff))
        >> 8;
}

// The mean absolute difference of the channels of two squares of the image.
double SquareDifference(const TPixelImage& image, int ax, int ay, int bx, int by)
{
    int sum = 0;
    for (int y = 0; y < ProbeSide; ++y)
        for (int x = 0; x < ProbeSide; ++x) {
            const uint32_t p = image.At(ax + x, ay + y), q = image.At(bx + x, by + y);
            for (int shift : {0, 8, 16})
                sum += std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff));
        }
    return sum / (3.0 * ProbeSide * ProbeSide);
}

// How much a square differs from a plain one of its mean colour.
double SquareSpread(const TPixelImage& image, int left, int top)
{
    double mean[3] = {};
    for (int y = 0; y < ProbeSide; ++y)
        for (int x = 0; x < ProbeSide; ++x)
            for (int c = 0; c < 3; ++c)
                mean[c] += (image.At(left + x, top + y) >> (8 * c)) & 0xff;
    for (double& m : mean)
        m /= ProbeSide * ProbeSide;
    double spread = 0;
    for (int y = 0; y < ProbeSide; ++y)
        for (int x = 0; x < ProbeSide; ++x)
            for (int c = 0; c < 3; ++c)
                spread += std::abs(static_cast<double>((image.At(left + x, top + y) >> (8 * c)) & 0xff) - mean[c]);
    return spread / (3.0 * ProbeSide * ProbeSide);
}

struct TTwin {
    int N = -1; // the step of the search where it was found
    double Distance = 0; // from the point to the twin, to a fraction of a pixel
    bool Exact = false;
};

// The square of the point again to the right: the first exact copy, else the
// closest one when it is close enough to be the same piece drawn at another
// fraction of a pixel.
std::optional<TTwin> FindTwin(const TPixelImage& image, int left, int top, int windowWidth, int pointX)
{
    std::vector<double> difference;
    for (int n = 0; pointX + n + 128 < windowWidth && left + n + TwinStart + ProbeSide <= image.Width; ++n) {
        const double d = SquareDifference(image, left, top, left + n + TwinStart, top);
        if (d == 0)
            return TTwin {n, static_cast<double>(n + TwinStart), true};
        difference.push_back(d);
    }
    if (difference.empty())
        return std::nullopt;
    const auto best = std::min_element(difference.begin(), difference.end());
    const int n = static_cast<int>(best - difference.begin());
    if (*best > 0.25 * SquareSpread(image, left, top) + 1.0)
        return std::nullopt;
    double shift = 0;
    if (n > 0 && n + 1 < static_cast<int>(difference.size())) {
        const double a = difference[static_cast<size_t>(n - 1)], b = *best, c = difference[static_cast<size_t>(n + 1)];
        if (a - 2 * b + c > 0)
            shift = std::clamp(0.5 * (a - c) / (a - 2 * b + c), -0.5, 0.5);
    }
    return TTwin {n, n + TwinStart + shift, false};
}

// Where a line crosses a profile of brightness: the sample farthest from the
// profile's median, refined to the centre of the run of samples around it.
std::optional<double> LineIn(const std::vector<double>& profile)
{
    if (profile.size() < 5)
        return std::nullopt;
    std::vector<double> sorted = profile;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    size_t peak = 0;
    for (size_t k = 1; k < profile.size(); ++k)
        if (std::abs(profile[k] - median) > std::abs(profile[peak] - median))
            peak = k;
    const double height = std::abs(profile[peak] - median);
    if (height < MinLineContrast)
        return std::nullopt;
    const bool dark = profile[peak] < median;
    double weight = 0, sum = 0;
    for (size_t k = peak >= 3 ? peak - 3 : 0; k < std::min(profile.size(), peak + 4); ++k) {
        const double s = dark ? median - profile[k] : profile[k] - median;
        if (s < 0.3 * height)
            continue;
        weight += s;
        sum += s * static_cast<double>(k);
    }
    return sum / weight;
}

// The horizontal line within half of y, over x from x0 to x1.
std::optional<double> HorizontalLine(const TPixelImage& image, double y, double half, int x0, int x1)
{
    const int y0 = static_cast<int>(std::lround(y - half)), y1 = static_cast<int>(std::lround(y + half));
    if (y0 < 0 || y1 >= image.Height || x0 < 0 || x1 >= image.Width || x1 <= x0)
        return std::nullopt;
    std::vector<double> profile;
    for (int yy = y0; yy <= y1; ++yy) {
        int sum = 0;
        for (int x = x0; x <= x1; ++x)
            sum += Luma(image.At(x, yy));
        profile.push_back(static_cast<double>(sum) / (x1 - x0 + 1));
    }
    const auto at = LineIn(profile);
    return at ? std::optional<double>(y0 + *at) : std::nullopt;
}

// The vertical line within half of x, over the rows of the bands.
std::optional<double> VerticalLine(
    const TPixelImage& image, double x, double half, const std::vector<std::pair<int, int>>& bands)
{
    const int x0 = static_cast<int>(std::lround(x - half)), x1 = static_cast<int>(std::lround(x + half));
    if (x0 < 0 || x1 >= image.Width)
        return std::nullopt;
    std::vector<double> profile;
    for (int xx = x0; xx <= x1; ++xx) {
        int sum = 0, count = 0;
        for (const auto& [y0, y1] : bands)
            for (int y = std::max(0, y0); y <= std::min(image.Height - 1, y1); ++y, ++count)
                sum += Luma(image.At(xx, y));
        if (count == 0)
            return std::nullopt;
        profile.push_back(static_cast<double>(sum) / count);
    }
    const auto at = LineIn(profile);
    return at ? std::optional<double>(x0 + *at) : std::nullopt;
}

// The grid from its lines: the vertical lines of files b to h crossing the
// empty rows 1 and 8, the horizontal lines of the empty rows 1, 4, 5 and 8
// (their whole width is free in the initial position). rough gives where to
// look; none when the lines do not make a regular grid near it.
std::optional<TBoardGrid> FitGrid(const TPixelImage& image, TBoardGrid rough)
{
    for (int pass = 0; pass < 2; ++pass) {
        const double p = std::min(rough.PitchX, rough.PitchY), half = 0.35 * p;
        // Rows, each found near where the ones before place it.
        std::vector<std::pair<int, double>> rows;
        double pitchY = rough.PitchY, originY = rough.Y;
        const int x0 = static_cast<int>(std::lround(rough.CentreX(0) + 0.5 * rough.PitchX));
        const int x1 = static_cast<int>(std::lround(rough.CentreX(8) - 0.5 * rough.PitchX));
        for (int r : {1, 4, 5, 8}) {
            const auto y = HorizontalLine(image, originY + r * pitchY, half, x0, x1);
            if (!y)
                return std::nullopt;
            rows.emplace_back(r, *y);
            if (rows.size() >= 2) {
                pitchY = (rows.back().second - rows.front().second) / (rows.back().first - rows.front().first);
                originY = rows.front().second - rows.front().first * pitchY;
            } else {
                originY = *y - r * pitchY;
            }
        }
        // Least squares over the four rows.
        auto fit = [](const std::vector<std::pair<int, double>>& points, double& origin, double& pitch) {
            double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (const auto& [k, v] : points) {
                n += 1;
                sx += k;
                sy += v;
                sxx += static_cast<double>(k) * k;
                sxy += k * v;
            }
            pitch = (n * sxy - sx * sy) / (n * sxx - sx * sx);
            origin = (sy - pitch * sx) / n;
            double worst = 0;
            for (const auto& [k, v] : points)
                worst = std::max(worst, std::abs(origin + k * pitch - v));
            return worst;
        };
        TBoardGrid grid = rough;
        const double rowError = fit(rows, grid.Y, grid.PitchY);
        const auto band = [&](int r) {
            const double y = grid.CentreY(r);
            return std::pair {static_cast<int>(std::lround(y - 0.3 * grid.PitchY)),
                static_cast<int>(std::lround(y + 0.3 * grid.PitchY))};
        };
        const std::vector<std::pair<int, int>> bands {band(1), band(8)};
        std::vector<std::pair<int, double>> files;
        for (int c = 1; c <= 7; ++c)
            if (const auto x = VerticalLine(image, rough.CentreX(c), half, bands))
                files.emplace_back(c, *x);
        if (files.size() < 5)
            return std::nullopt;
        const double fileError = fit(files, grid.X, grid.PitchX);
        const double tolerance = std::max(1.0, 0.04 * p);
        if (rowError > tolerance || fileError > tolerance || std::abs(grid.PitchX - rough.PitchX) > 0.08 * rough.PitchX
            || grid.PitchY < 0.85 * grid.PitchX || grid.PitchY > 1.15 * grid.PitchX
            || std::abs(grid.X - rough.X) > 0.45 * p || std::abs(grid.Y - rough.Y) > 0.45 * p)
            return std::nullopt;
        rough = grid;
    }
    return rough;
}

// How red a picture is: its mean of red against green.
double Redness(const TCellPicture& picture)
{
    double sum = 0;
    for (size_t k = 1; k < picture.size(); k += 3)
        sum += picture[k] - 128.0;
    return sum / (picture.size() / 3);
}

std::array<int, BoardCells> InitialCodes(bool blackAtBottom)
{
    std::array<int, BoardCells> codes {};
    int i = 0;
    for (const char* ch = InitialPlacement; *ch; ++ch) {
        if (*ch == '/')
            continue;
        if (*ch >= '1' && *ch <= '9') {
            i += *ch - '0';
            continue;
        }
        codes[static_cast<size_t>(i++)] = static_cast<int>(std::string(PieceLetters).find(*ch));
    }
    if (blackAtBottom)
        std::reverse(codes.begin(), codes.end());
    return codes;
}

const char* KindName(int code)
{
    static const char* const names[]
        = {"empty cell", "red king", "red advisor", "red bishop", "red knight", "red rook", "red cannon", "red pawn",
            "black king", "black advisor", "black bishop", "black knight", "black rook", "black cannon", "black pawn"};
    return code >= 0 && code < PieceCodeCount ? names[code] : "?";
}

} // namespace

std::string TCalibrationReport::Describe() const
{
    std::ostringstream out;
    switch (Fault) {
    case TCalibrationFault::None:
        out << "calibrated";
        break;
    case TCalibrationFault::NoWindow:
        out << "the window is gone";
        break;
    case TCalibrationFault::NoRoom:
        out << "the point lies too near the window's edge for a whole board";
        break;
    case TCalibrationFault::Unreadable:
        out << "the window's pixels cannot be read";
        break;
    case TCalibrationFault::NoSecondRook:
        out << "no twin of the piece under the point to its right in the same row";
        break;
    case TCalibrationFault::NotInitialPosition:
        out << "the board does not read as the initial position";
        break;
    case TCalibrationFault::KindsAlike:
        out << "pieces cannot be told apart";
        break;
    }
    if (PitchX > 0) {
        char pitch[64];
        std::snprintf(pitch, sizeof pitch, "; pitch %.2f x %.2f", PitchX, PitchY);
        out << pitch << "; " << PiecesFound << " of 32 pieces found";
        if (Fault == TCalibrationFault::None)
            out << (BlackAtBottom ? ", black at the bottom" : ", red at the bottom")
                << (Exact ? ", exact signatures" : ", pictures");
    }
    for (const auto& [a, b] : Clashes)
        out << "; " << KindName(a) << " looks like " << (b == 0 ? "an " : "") << KindName(b);
    if (!Misread.empty()) {
        out << "; not as at the start:";
        for (size_t k = 0; k < Misread.size() && k < 12; ++k)
            out << " " << CellName(Misread[k]);
        if (Misread.size() > 12)
            out << " ...";
    }
    return out.str();
}

bool Calibrate(IScreen& screen, TWindowId window, TScreenPoint point, TConnConfig& config, TCalibrationReport& report)
{
    report = TCalibrationReport();
    auto fail = [&report](TCalibrationFault why) {
        report.Fault = why;
        return false;
    };
    const auto rect = screen.WindowRect(window);
    if (!rect)
        return fail(TCalibrationFault::NoWindow);
    if (point.X < 8 || point.Y < 8 || rect->Width < point.X + 128 || rect->Height < point.Y + 128)
        return fail(TCalibrationFault::NoRoom);
    // The whole window at once: the board lies somewhere right of and below the point.
    TPixelImage image;
    const TScreenRect all {0, 0, rect->Width, rect->Height};
    if (!screen.ReadRect(window, all, image) || image.Width != all.Width || image.Height != all.Height)
        return fail(TCalibrationFault::Unreadable);
    const auto twin = FindTwin(image, point.X - 8, point.Y - 8, rect->Width, point.X);
    if (!twin)
        return fail(TCalibrationFault::NoSecondRook);

    // The grid: from the lines when they make one, else from the point and the twin.
    const double rough = twin->Distance / 8;
    const TBoardGrid guess {static_cast<double>(point.X), static_cast<double>(point.Y), rough, rough};
    const TBoardGrid grid = FitGrid(image, guess).value_or(guess);
    report.PitchX = grid.PitchX;
    report.PitchY = grid.PitchY;

    // Every cell's picture.
    std::array<TCellPicture, BoardCells> pictures;
    for (int i = 0; i < BoardCells; ++i)
        if (!SamplePicture(
                image, grid.CentreX(i % 9), grid.CentreY(i / 9), grid.PictureSpan(), pictures[static_cast<size_t>(i)]))
            return fail(TCalibrationFault::NoRoom);

    // Red is the redder half.
    const auto normal = InitialCodes(false);
    double top = 0, bottom = 0;
    for (int i = 0; i < BoardCells; ++i) {
        if (normal[static_cast<size_t>(i)] == 0)
            continue;
        (i < 45 ? top : bottom) += Redness(pictures[static_cast<size_t>(i)]);
    }
    report.BlackAtBottom = top > bottom;
    const auto expected = InitialCodes(report.BlackAtBottom);
    auto cellOf = [&report](int code) {
        const int cell = CalibrationCell(code);
        return report.BlackAtBottom ? BoardCells - 1 - cell : cell;
    };

    // The pictures of the kinds from their cells, and each different look of
    // an empty cell. An empty cell that looks like a kind is left out: a
    // piece standing where the start has none. A kind that looks like
    // several empty cells was taken from a cell left empty.
    std::vector<TPieceModel::TReference> references;
    for (int code = 1; code < PieceCodeCount; ++code)
        references.push_back({code, pictures[static_cast<size_t>(cellOf(code))]});
    for (int code = 1; code < PieceCodeCount; ++code)
        for (int other = code + 1; other < PieceCodeCount; ++other)
            if (PictureDistance(references[static_cast<size_t>(code - 1)].Picture,
                    references[static_cast<size_t>(other - 1)].Picture)
                < MinSeparation)
                report.Clashes.emplace_back(code, other);
    std::array<int, PieceCodeCount> emptyLookalikes {};
    for (int i = 0; i < BoardCells; ++i) {
        if (expected[static_cast<size_t>(i)] != 0)
            continue;
        const TCellPicture& picture = pictures[static_cast<size_t>(i)];
        bool likePiece = false;
        for (int code = 1; code < PieceCodeCount; ++code)
            if (PictureDistance(references[static_cast<size_t>(code - 1)].Picture, picture) < MinSeparation) {
                ++emptyLookalikes[static_cast<size_t>(code)];
                likePiece = true;
            }
        const bool seen = std::any_of(references.begin(), references.end(),
            [&picture](const auto& r) { return r.Code == 0 && PictureDistance(r.Picture, picture) <= 1.5; });
        if (!seen && !likePiece)
            references.push_back({0, picture});
    }
    for (int code = 1; code < PieceCodeCount; ++code)
        if (emptyLookalikes[static_cast<size_t>(code)] >= 3)
            report.Clashes.emplace_back(code, 0);
    const TPieceModel model(std::move(references));
    for (int i = 0; i < BoardCells; ++i) {
        const int code = model.Classify(pictures[static_cast<size_t>(i)]).Code;
        report.Codes[static_cast<size_t>(i)] = code;
        report.PiecesFound += code >= 1 ? 1 : 0;
        if (code != expected[static_cast<size_t>(i)])
            report.Misread.push_back(i);
    }
    // The exact signatures, on the whole pixels the older reading uses.
    TConnConfig next = config;
    if (twin->Exact) {
        next.square_width = twin->N / 8 + 16;
        next.x = point.X;
        next.y = point.Y;
    } else {
        next.square_width = static_cast<int32_t>(std::lround(grid.PitchX)) - 1;
        next.x = static_cast<int32_t>(std::lround(grid.X));
        next.y = static_cast<int32_t>(std::lround(grid.Y));
    }
    const TWindowId topLevel = screen.TopLevelOf(window);
    const auto topRect = topLevel ? screen.WindowRect(topLevel) : std::nullopt;
    next.formx = topRect ? rect->X + next.x - topRect->X : next.x;
    next.formy = topRect ? rect->Y + next.y - topRect->Y : next.y;
    TBoardSampler sampler;
    TBoardSignatures signatures;
    if (!sampler.SampleImage(image, 0, 0, next, signatures))
        return fail(TCalibrationFault::NoRoom);
    for (int code = 1; code < PieceCodeCount; ++code)
        next.SetSignature(code, signatures[static_cast<size_t>(cellOf(code))]);
    std::vector<uint32_t> empties;
    for (int i = 0; i < BoardCells; ++i)
        if (expected[static_cast<size_t>(i)] == 0)
            empties.push_back(signatures[static_cast<size_t>(i)]);
    std::sort(empties.begin(), empties.end());
    empties.erase(std::unique(empties.begin(), empties.end()), empties.end());
    // The exact signatures serve alone where they read the whole board, each
    // kind by a signature of its own that no empty cell has.
    TReading exactReading;
    ReadCodes(signatures, SignatureTable(next), exactReading);
    bool exact = twin->Exact;
    for (int i = 0; exact && i < BoardCells; ++i) {
        const int want = expected[static_cast<size_t>(i)];
        exact = exactReading.Codes[static_cast<size_t>(i)] == want
            && (want == 0 || !std::binary_search(empties.begin(), empties.end(), signatures[static_cast<size_t>(i)]));
    }
    TSignatureTable table = SignatureTable(next);
    std::sort(table.begin() + 1, table.end());
    exact = exact && std::adjacent_find(table.begin() + 1, table.end()) == table.end();
    report.Exact = exact;
    // Pictures that cannot tell two kinds apart (a small letter's one
    // stroke) do no harm where the exact signatures read the board: they
    // then only look at the cells no signature knows, and a cell between
    // two such kinds stays unsure.
    if (!exact && !report.Clashes.empty())
        return fail(TCalibrationFault::KindsAlike);
    if (!exact && !report.Misread.empty())
        return fail(TCalibrationFault::NotInitialPosition);
    if (exact)
        std::copy(exactReading.Codes.begin(), exactReading.Codes.end(), report.Codes.begin());

    next.origin_x = grid.X;
    next.origin_y = grid.Y;
    next.pitch_x = grid.PitchX;
    next.pitch_y = grid.PitchY;
    next.pictures = model.ToBytes();
    next.SetEmptySignatures(empties);
    next.exact = exact ? 1 : 0;
    config = next;
    return true;
}

bool Calibrate(IScreen& screen, TWindowId window, TScreenPoint point, TConnConfig& config,
    std::array<int, BoardCells>* codes, TCalibrationFault* fault)
{
    TCalibrationReport report;
    const bool ok = Calibrate(screen, window, point, config, report);
    if (fault)
        *fault = report.Fault;
    if (ok && codes)
        *codes = report.Codes;
    return ok;
}
