#pragma once

#include "connector/ConnConfig.h"
#include "connector/Screen.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int BoardCells = 90;
constexpr const char* InitialPlacement = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";

// A reading of the other board: the piece code of each cell (i = 9 * row +
// column from the top-left cell), the number of non-empty cells and the
// number of cells holding each code. A cell the reading could not tell holds
// UnsureCode; it counts in Unsure only.
struct TReading {
    std::array<int32_t, BoardCells> Codes {};
    int32_t Total = 0;
    std::array<int32_t, PieceCodeCount> Counts {}; // entries 1 to 14
    int32_t Unsure = 0;

    void Count(); // fills Total, Counts and Unsure from Codes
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

// Reads a board under a scheme. A cell whose picture gives exactly the
// signature of a piece kind is that kind, as is one with the signature of an
// empty cell seen at calibration (when the scheme's exact signatures read its
// board); every other cell is told by its picture at the grid's true centre
// when the scheme has pictures, and is empty when it has none (a scheme made
// by an older copy reads as it always did). One read of the window per scan,
// and no allocation once the scheme is set.
class TBoardReader {
public:
    void SetScheme(const TConnConfig& config);
    const TConnConfig& Scheme() const { return m_Config; }

    // The codes of the board window's 90 cells (UnsureCode where the picture
    // matches no kind clearly) and the counts; false when the window cannot
    // be read over the rectangle the cells need.
    bool Read(IScreen& screen, TWindowId window, TReading& reading);
    // The same from an image already read; originX/Y are the window
    // coordinates of its top-left pixel.
    bool ReadImage(const TPixelImage& image, int originX, int originY, TReading& reading);

    // The rectangle of the window a reading needs.
    TScreenRect Area() const { return m_Area; }
    const TBoardSignatures& Signatures() const { return m_Signatures; }
    // How each cell of the last reading was told: Best and Second are 0 for
    // a cell known by its exact signature.
    const std::array<TCellVerdict, BoardCells>& Verdicts() const { return m_Verdicts; }
    const TPieceModel& Model() const { return m_Model; }

private:
    TConnConfig m_Config;
    TSignatureTable m_Table {};
    std::vector<uint32_t> m_EmptySignatures;
    TPieceModel m_Model;
    bool m_Exact = true;
    TScreenRect m_Area;
    TBoardSampler m_Sampler;
    TPixelImage m_Image;
    TBoardSignatures m_Signatures {};
    std::array<TCellVerdict, BoardCells> m_Verdicts {};
    TCellPicture m_Picture {};
};

// One king of each colour, at most two of each other kind, at most five
// pawns, and no cell left unsure.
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

// The name of a cell as shown (a9 top-left to i0 bottom-right).
std::string CellName(int cell);

// Why a calibration failed.
enum class TCalibrationFault {
    None,
    NoWindow, // the window is gone
    NoRoom, // the point lies too near the window's edge: the board would not fit
    Unreadable, // the window's pixels cannot be read
    NoSecondRook, // the square under the point has no twin to its right in the top row
    NotInitialPosition, // the scheme made does not read the initial position back
    KindsAlike, // two kinds, or a kind and an empty cell, cannot be told apart
};

// What a calibration saw, to tell the user when it fails.
struct TCalibrationReport {
    TCalibrationFault Fault = TCalibrationFault::None;
    double PitchX = 0; // the distance between cells found (0: none)
    double PitchY = 0;
    int PiecesFound = 0; // cells the new scheme reads as a piece
    // Kinds that look alike: two codes, the second 0 for an empty cell.
    std::vector<std::pair<int, int>> Clashes;
    // Cells (as shown) not read as the initial position has them.
    std::vector<int> Misread;
    bool BlackAtBottom = false;
    bool Exact = false; // the exact signatures alone read the board
    // The board as the new scheme reads it (screen order, UnsureCode where unsure).
    std::array<int, BoardCells> Codes {};

    // One line in English for the command line: what failed and what was seen.
    std::string Describe() const;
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
// The calibration, with everything it saw in report. The board may show
// either side at the bottom (the point then on red's rook); it is found
// from the point's twin in the top row and the grid lines of the empty rows,
// in real numbers, and the scheme gets the pictures of the fourteen kinds
// and of the empty cells besides the exact signatures. It succeeds only when
// the new scheme reads the board as the complete initial position, every
// kind clearly apart from the others and from the empty cells.
bool Calibrate(IScreen& screen, TWindowId window, TScreenPoint point, TConnConfig& config, TCalibrationReport& report);
