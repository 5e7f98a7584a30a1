#pragma once

#include "connector/ConnConfig.h"
#include "connector/Screen.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int BoardCells = 90;
constexpr const char* InitialPlacement = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";

// A reading of the other board: the piece code of each cell (i = 9 * row +
// column from the top-left cell), the number of non-empty cells and the
// number of cells holding each code.
struct TReading {
    std::array<int32_t, BoardCells> Codes {};
    int32_t Total = 0;
    std::array<int32_t, PieceCodeCount> Counts {}; // entries 1 to 14

    void Count(); // fills Total and Counts from Codes
    void Clear() { *this = TReading(); }
    // Turns the codes by a half turn (cell i and 89 - i swap); counts stay.
    void Reverse();
    bool SameCodes(const TReading& other) const { return Codes == other.Codes; }
};

using TSignatureTable = std::array<uint32_t, PieceCodeCount>; // entries 1 to 14, entry 0 unused
using TBoardSignatures = std::array<uint32_t, BoardCells>;

// The standard CRC-32 (zlib's, PNG's).
uint32_t Crc32(const uint8_t* bytes, size_t length);

// The signature table of a scheme.
TSignatureTable SignatureTable(const TConnConfig& config);

// The first code 1 to 14 whose signature equals sig; 0 (empty) when none does.
int MatchSignature(uint32_t sig, const TSignatureTable& table);

// Turns pixel squares into signatures. Each patch is brought to 16 x 16
// pixels (nearest pixel when its side is not 16), written as a complete
// 32-bit BMP image (file header, information header, rows from the bottom,
// blue-green-red-zero) and the CRC-32 of those bytes is the signature. The
// buffers are kept from one use to the next, so a scan allocates nothing.
class TBoardSampler {
public:
    TBoardSampler();

    // The 90 cell signatures of the board window under the scheme; false when
    // the window cannot be read over the rectangle the cells need.
    bool SampleBoard(IScreen& screen, TWindowId window, const TConnConfig& config, TBoardSignatures& out);
    // The same from an image already read; originX/Y are the window
    // coordinates of the image's top-left pixel. False when a cell's square
    // is not inside the image.
    bool SampleImage(
        const TPixelImage& image, int originX, int originY, const TConnConfig& config, TBoardSignatures& out);
    // The signature of the square of side `side` at (left, top) of image.
    uint32_t PatchSignature(const TPixelImage& image, int left, int top, int side);

    // The image last read by SampleBoard.
    const TPixelImage& Image() const { return m_Image; }

private:
    TPixelImage m_Image;
    std::array<uint8_t, 54 + 16 * 16 * 4> m_Bmp {};
};

// Reading a board: codes from signatures, then the counts.
void ReadCodes(const TBoardSignatures& signatures, const TSignatureTable& table, TReading& reading);

// One king of each colour, at most two of each other kind, at most five pawns.
bool PlausibleCounts(const TReading& reading);
// Why a reading is not plausible, in words; empty when it is.
std::string ImplausibleReason(const TReading& reading);
// 1 when the red king lies in the upper half of the screen (index 45 or
// less): the board shows black at the bottom. 0 otherwise.
int ReadingOrientation(const TReading& reading);

// The board field of a FEN from a reading in standard orientation, followed
// by one space (the caller adds the side letter).
std::string ReadingToPlacement(const TReading& reading);

// The side to move guessed for a reading taken as a reference: 'w' or 'b'.
// sideAtStart is 0 (red), 1 (black) or -1 (not given); reversed is 1 when
// the other program shows black at the bottom.
char GuessSide(const std::string& placement, int sideAtStart, int reversed);

// The one move between two readings: true with the source and destination
// cells when exactly two cells changed as a quiet move or a capture does.
bool DiffReadings(const TReading& before, const TReading& after, int& from, int& to);

// Why a calibration failed.
enum class TCalibrationFault {
    None,
    NoWindow, // the window is gone
    NoRoom, // the point lies too near the window's edge: the board would not fit
    Unreadable, // the window's pixels cannot be read
    NoSecondRook, // the square under the point has no twin to its right in the top row
    NotInitialPosition, // the scheme made does not read the initial position back
};

// Calibration from the initial position shown with red at the bottom: point
// is on black's rook at the top-left corner, in window's coordinates. The
// second rook of the top row gives the pitch, the fixed cells the fourteen
// signatures, and the board read with them must be the initial position. True
// when it is; config then holds the pitch, the point (x, y and formx, formy
// in the top-level window) and the signatures (its mask_radius is kept);
// codes, when given, receive the board as the new scheme reads it. False with
// config untouched otherwise, and the reason in fault when given.
bool Calibrate(IScreen& screen, TWindowId window, TScreenPoint point, TConnConfig& config,
    std::array<int, BoardCells>* codes = nullptr, TCalibrationFault* fault = nullptr);
