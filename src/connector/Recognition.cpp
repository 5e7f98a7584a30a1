/*
 * Turns the pixels of a board window into 90 piece codes and judges the result. Each cell's square
 * is scaled, wrapped as a BMP and hashed, and the hash is looked up in the scheme's table; a cell
 * the hash does not settle goes to the picture model when there is one. SetScheme must run before
 * Read, since it builds the tables, the model and the rectangle that Read uses. The later
 * functions work on the finished codes, and those that look at totals rely on Count having run
 * since the codes last changed.
 */
#include "connector/Recognition.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int SampleSide = 16;
constexpr int BmpHeaderSize = 54;

// Writes the low byte first, as BMP fields need: the file size 1078 (54 + 1024) becomes 36 04 00
// 00 in hexadecimal.
void PutLe(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

void TReading::Count()
{
    // Cleared first, so that a reused reading does not add to its old totals.
    Total = 0;
    Unsure = 0;
    Counts.fill(0);
    for (int32_t code : Codes) {
        if (code >= 1 && code < PieceCodeCount) {
            ++Total;
            ++Counts[static_cast<size_t>(code)];
        } else if (code == UnsureCode) {
            ++Unsure;
        }
    }
}

void TReading::Reverse()
{
    std::reverse(Codes.begin(), Codes.end());
}

uint32_t Crc32(const uint8_t* bytes, size_t length)
{
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(length)));
}

TSignatureTable SignatureTable(const TConnConfig& config)
{
    TSignatureTable table {};
    for (int code = 1; code < PieceCodeCount; ++code)
        table[static_cast<size_t>(code)] = static_cast<uint32_t>(config.Signature(code));
    return table;
}

int MatchSignature(uint32_t sig, const TSignatureTable& table)
{
    for (int code = 1; code < PieceCodeCount; ++code)
        if (table[static_cast<size_t>(code)] == sig)
            return code;
    return 0;
}

TBoardSampler::TBoardSampler()
{
    // The header is written once; PatchSignature replaces only the bytes after it. Every signature
    // covers these bytes too, so changing a field would change all signatures and stored schemes
    // would no longer match. Fields not set here stay 0.
    uint8_t* h = m_Bmp.data();
    h[0] = 'B';
    h[1] = 'M';
    PutLe(h + 2, static_cast<uint32_t>(m_Bmp.size()), 4); // file size
    PutLe(h + 10, BmpHeaderSize, 4); // offset of the pixels
    PutLe(h + 14, 40, 4); // information header size
    PutLe(h + 18, SampleSide, 4); // width
    PutLe(h + 22, SampleSide, 4); // height (positive: rows from the bottom)
    PutLe(h + 26, 1, 2); // planes
    PutLe(h + 28, 32, 2); // bits per pixel
    PutLe(h + 34, SampleSide * SampleSide * 4, 4); // image size
}

// Does no bounds check: the caller must make sure that the whole square lies inside the image.
uint32_t TBoardSampler::PatchSignature(const TPixelImage& image, int left, int top, int side)
{
    uint8_t* pixels = m_Bmp.data() + BmpHeaderSize;
    for (int ty = 0; ty < SampleSide; ++ty) {
        // Rounds down, so the last row stays inside the square: with side 20, ty = 15 reads row 18
        // of 0 to 19.
        const int sy = top + ty * side / SampleSide;
        const uint32_t* row = image.Pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(image.Width);
        // The top row goes last (ty = 0 to row 15), as a positive BMP height asks.
        uint8_t* out = pixels + static_cast<size_t>(SampleSide - 1 - ty) * SampleSide * 4;
        for (int tx = 0; tx < SampleSide; ++tx) {
            const uint32_t p = row[left + tx * side / SampleSide];
            out[0] = static_cast<uint8_t>(p);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p >> 16);
            out[3] = 0;
            out += 4;
        }
    }
    return Crc32(m_Bmp.data(), m_Bmp.size());
}

bool TBoardSampler::SampleImage(
    const TPixelImage& image, int originX, int originY, const TConnConfig& config, TBoardSignatures& out)
{
    // A mask_radius of 0 still samples one pixel.
    const int side = std::max(1, 2 * config.mask_radius);
    for (int i = 0; i < BoardCells; ++i) {
        const int left = config.SampleLeft(i % 9) - originX, top = config.SampleTop(i / 9) - originY;
        // On failure the cells before this one are already overwritten in out.
        if (left < 0 || top < 0 || left + side > image.Width || top + side > image.Height)
            return false;
        out[static_cast<size_t>(i)] = PatchSignature(image, left, top, side);
    }
    return true;
}

bool TBoardSampler::SampleBoard(IScreen& screen, TWindowId window, const TConnConfig& config, TBoardSignatures& out)
{
    // One read of the rectangle that holds every cell's square.
    const int side = std::max(1, 2 * config.mask_radius);
    // Eight column steps and nine row steps, plus one square for the last cell. With square_width
    // 39 and mask_radius 10 that is 340 x 380 pixels.
    const TScreenRect area {config.SampleLeft(0), config.SampleTop(0), 8 * (config.square_width + 1) + side,
        9 * (config.square_width + 1) + side};
    if (config.square_width < 0 || !screen.ReadRect(window, area, m_Image))
        return false;
    if (m_Image.Width != area.Width || m_Image.Height != area.Height)
        return false;
    return SampleImage(m_Image, area.X, area.Y, config, out);
}

std::string CellName(int cell)
{
    if (cell < 0 || cell >= BoardCells)
        return "?";
    // Cell 13 is column 4, row 1, hence "e8".
    return {static_cast<char>('a' + cell % 9), static_cast<char>('9' - cell / 9)};
}

void TBoardReader::SetScheme(const TConnConfig& config)
{
    m_Config = config;
    m_Table = SignatureTable(config);
    // The order matters from here: the empty signatures and m_Exact both depend on whether the
    // model is empty. Without pictures the signatures are the only way to tell a cell, so m_Exact
    // is then on whatever the scheme says.
    m_Model = config.HasGrid() ? TPieceModel::FromBytes(config.pictures) : TPieceModel();
    m_EmptySignatures = m_Model.Empty() ? std::vector<uint32_t>() : config.EmptySignatures();
    m_Exact = m_Model.Empty() || config.exact != 0;
    // One rectangle for the exact squares and the pictures.
    const int side = std::max(1, 2 * config.mask_radius);
    int left = config.SampleLeft(0), top = config.SampleTop(0);
    int right = config.SampleLeft(8) + side, bottom = config.SampleTop(9) + side;
    if (!m_Model.Empty()) {
        const TBoardGrid grid = config.Grid();
        // The 2 extra pixels leave room for the half-pixel shifts ReadImage tries.
        const double half = grid.PictureSpan() / 2 + 2;
        left = std::min(left, static_cast<int>(std::floor(grid.CentreX(0) - half)));
        top = std::min(top, static_cast<int>(std::floor(grid.CentreY(0) - half)));
        // The right and bottom edges are exclusive, hence the 1 after rounding up: a picture
        // reaching to 118.3 gives 120, so pixel 119 is still read.
        right = std::max(right, static_cast<int>(std::ceil(grid.CentreX(8) + half)) + 1);
        bottom = std::max(bottom, static_cast<int>(std::ceil(grid.CentreY(9) + half)) + 1);
    }
    m_Area = {left, top, right - left, bottom - top};
}

bool TBoardReader::Read(IScreen& screen, TWindowId window, TReading& reading)
{
    // Before SetScheme the area is 0 x 0, so the call fails here without touching the screen.
    if (m_Config.square_width < 0 || m_Area.Width <= 0 || m_Area.Height <= 0
        || !screen.ReadRect(window, m_Area, m_Image))
        return false;
    if (m_Image.Width != m_Area.Width || m_Image.Height != m_Area.Height)
        return false;
    return ReadImage(m_Image, m_Area.X, m_Area.Y, reading);
}

// After false the reading must be discarded: some codes may be new while the counts are still the
// old ones.
bool TBoardReader::ReadImage(const TPixelImage& image, int originX, int originY, TReading& reading)
{
    const int side = std::max(1, 2 * m_Config.mask_radius);
    const TBoardGrid grid = m_Config.Grid();
    const double span = grid.PictureSpan();
    for (int i = 0; i < BoardCells; ++i) {
        TCellVerdict& verdict = m_Verdicts[static_cast<size_t>(i)];
        verdict = {};
        const int left = m_Config.SampleLeft(i % 9) - originX, top = m_Config.SampleTop(i / 9) - originY;
        if (left < 0 || top < 0 || left + side > image.Width || top + side > image.Height)
            return false;
        const uint32_t signature = m_Sampler.PatchSignature(image, left, top, side);
        // Stored even when m_Exact is off, so Signatures() follows each reading.
        m_Signatures[static_cast<size_t>(i)] = signature;
        if (m_Exact) {
            verdict.Code = MatchSignature(signature, m_Table);
            // A code of 0 is final here only without a model or for a known empty signature;
            // otherwise the picture decides. The binary search needs m_EmptySignatures in
            // ascending order.
            if (verdict.Code != 0 || m_Model.Empty()
                || std::binary_search(m_EmptySignatures.begin(), m_EmptySignatures.end(), signature)) {
                reading.Codes[static_cast<size_t>(i)] = verdict.Code;
                continue;
            }
        }
        const double cx = grid.CentreX(i % 9) - originX, cy = grid.CentreY(i / 9) - originY;
        if (!SamplePicture(image, cx, cy, span, m_Picture))
            return false;
        verdict = m_Model.Classify(m_Picture);
        // A piece drawn up to half a pixel off the grid (a browser puts text
        // on whole pixels): a second look around the centre.
        for (int k = 0; verdict.Code == UnsureCode && k < 8; ++k) {
            static constexpr double shifts[8][2]
                = {{-0.5, 0}, {0.5, 0}, {0, -0.5}, {0, 0.5}, {-0.5, -0.5}, {0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}};
            // A shifted picture that cannot be sampled is skipped; only the centred one can fail
            // the reading.
            if (!SamplePicture(image, cx + shifts[k][0], cy + shifts[k][1], span, m_Picture))
                continue;
            const TCellVerdict shifted = m_Model.Classify(m_Picture);
            // The first clear verdict ends the loop through its condition. When no shift is clear,
            // the centred verdict stays.
            if (shifted.Code != UnsureCode)
                verdict = shifted;
        }
        reading.Codes[static_cast<size_t>(i)] = verdict.Code;
    }
    reading.Count();
    return true;
}

void ReadCodes(const TBoardSignatures& signatures, const TSignatureTable& table, TReading& reading)
{
    // A signature that matches no kind reads as empty, not as unsure.
    for (int i = 0; i < BoardCells; ++i)
        reading.Codes[static_cast<size_t>(i)] = MatchSignature(signatures[static_cast<size_t>(i)], table);
    reading.Count();
}

bool PlausibleCounts(const TReading& r)
{
    // Kings must number exactly one; the other limits are upper bounds only, so a board with
    // pieces captured passes. Where the pieces stand is not tested.
    if (r.Unsure > 0 || r.Counts[1] != 1 || r.Counts[8] != 1)
        return false;
    for (int code : {2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        if (r.Counts[static_cast<size_t>(code)] > 2)
            return false;
    return r.Counts[7] <= 5 && r.Counts[14] <= 5;
}

std::string ImplausibleReason(const TReading& r)
{
    // Applies the same limits as PlausibleCounts; the two must be changed together.
    std::string reason;
    auto add = [&](int code, int limit, const char* what) {
        const int n = r.Counts[static_cast<size_t>(code)];
        // A limit of 1 means exactly one, so a missing king is reported as "0 red kings".
        if ((limit == 1 && n != 1) || n > limit) {
            if (!reason.empty())
                reason += ", ";
            reason += std::to_string(n) + " " + what;
        }
    };
    add(1, 1, "red kings");
    add(8, 1, "black kings");
    // Indexed by piece code; the blanks are the kings and pawns, which are named in their own
    // calls.
    const char* names[] = {"", "", "red advisors", "red bishops", "red knights", "red rooks", "red cannons", "", "",
        "black advisors", "black bishops", "black knights", "black rooks", "black cannons"};
    for (int code : {2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        add(code, 2, names[code]);
    add(7, 5, "red pawns");
    add(14, 5, "black pawns");
    if (r.Unsure > 0) {
        if (!reason.empty())
            reason += ", ";
        reason += std::to_string(r.Unsure) + (r.Unsure == 1 ? " cell" : " cells") + " not clear (";
        int listed = 0;
        for (int i = 0; i < BoardCells; ++i) {
            if (r.Codes[static_cast<size_t>(i)] != UnsureCode)
                continue;
            // Tested only at a further unsure cell, so six are listed without dots and a seventh
            // adds " ...".
            if (listed == 6) {
                reason += " ...";
                break;
            }
            reason += (listed++ ? " " : "") + CellName(i);
        }
        reason += ")";
    }
    return reason;
}

int ReadingOrientation(const TReading& r)
{
    // A king in its palace has an index of 3 to 23 at the top or 66 to 86 at the bottom, well
    // clear of 45. With no red king the search ends at 90 and gives 0, so the reading should be
    // plausible first.
    const auto king = std::find(r.Codes.begin(), r.Codes.end(), 1);
    return king - r.Codes.begin() <= 45 ? 1 : 0;
}

std::string ReadingToPlacement(const TReading& r)
{
    std::string text;
    text.reserve(92);
    for (int row = 0; row < 10; ++row) {
        if (row > 0)
            text += '/';
        // Counts the run of empty cells, written as one digit before the next piece or at the
        // row's end: "1C5C1". An unsure cell counts as empty too.
        int empty = 0;
        for (int col = 0; col < 9; ++col) {
            const int code = r.Codes[static_cast<size_t>(9 * row + col)];
            if (code >= 1 && code < PieceCodeCount) {
                if (empty > 0)
                    text += static_cast<char>('0' + empty);
                empty = 0;
                text += PieceLetters[code];
            } else {
                ++empty;
            }
        }
        if (empty > 0)
            text += static_cast<char>('0' + empty);
    }
    text += ' ';
    return text;
}

char GuessSide(const std::string& placement, int sideAtStart, int reversed)
{
    if (placement.compare(30, 29, "9/P1P1P1P1P/1C5C1/9/RNBAKABNR") == 0)
        return 'w';
    if (placement.compare(0, 29, "rnbakabnr/9/1c5c1/p1p1p1p1p/9") == 0)
        return 'b';
    // Reached when neither home half matched: the given side decides, and -1 falls through to the
    // side shown at the bottom.
    if (sideAtStart == 0)
        return 'w';
    if (sideAtStart == 1)
        return 'b';
    return reversed == 1 ? 'b' : 'w';
}

bool DiffReadings(const TReading& before, const TReading& after, int& from, int& to)
{
    // A quiet move keeps the total and a capture lowers it by one.
    if (after.Total < before.Total - 1 || after.Total > before.Total)
        return false;
    // With no unsure cells, this test and the two-cell limit together ensure that the piece
    // arriving is the one that left: any other kind would raise its count.
    for (int code = 1; code < PieceCodeCount; ++code)
        if (after.Counts[static_cast<size_t>(code)] > before.Counts[static_cast<size_t>(code)])
            return false;
    int changed[2];
    int n = 0;
    for (int i = 0; i < BoardCells; ++i) {
        if (before.Codes[static_cast<size_t>(i)] != after.Codes[static_cast<size_t>(i)]) {
            // A third difference ends the search before changed could overflow.
            if (n == 2)
                return false;
            changed[n++] = i;
        }
    }
    if (n != 2)
        return false;
    const int s0 = changed[0], s1 = changed[1];
    // The source is the cell now empty. A cannon going from 64 to 67 leaves code 0 at 64 and 6 at
    // 67, so from = 64 and to = 67. Whether the move is legal is not tested, and from and to are
    // set only on success.
    const bool empty0 = after.Codes[static_cast<size_t>(s0)] == 0, empty1 = after.Codes[static_cast<size_t>(s1)] == 0;
    if (empty0 && !empty1) {
        from = s0;
        to = s1;
        return true;
    }
    if (!empty0 && empty1) {
        from = s1;
        to = s0;
        return true;
    }
    return false;
}
