#pragma once

#include "connector/Screen.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Telling pieces apart by how they look rather than by exact pixels: each
// cell becomes a small picture of the middle of the cell, sampled at the
// cell's true centre whatever the board's pitch, and pictures are compared by
// distance. So a board drawn at a fractional pitch (a browser at 125 %),
// anti-aliased differently on each cell, or with slightly different colours,
// reads the same as the board the scheme was calibrated on.

// A board's grid in real numbers: the centre of the top-left cell and the
// distance between neighbouring cells, in pixels of the board window. Pixel k
// covers [k - 0.5, k + 0.5): a line one pixel wide drawn at column 100 lies
// at 100.0.
struct TBoardGrid {
    double X = 0;
    double Y = 0;
    double PitchX = 0;
    double PitchY = 0;

    bool Valid() const { return PitchX > 0 && PitchY > 0; }
    double CentreX(int column) const { return X + column * PitchX; }
    double CentreY(int row) const { return Y + row * PitchY; }
    // The side of the square each picture covers: the middle of a piece.
    double PictureSpan() const;
    bool operator==(const TBoardGrid&) const = default;
};

// The picture of one cell: PictureSide x PictureSide samples, each the mean
// of the pixels under it (fractions of pixels counted by their share) as
// brightness (r + 2g + b) / 4, (r - g) / 2 + 128 and (b - g) / 2 + 128.
constexpr int PictureSide = 12;
constexpr int PictureBytes = PictureSide * PictureSide * 3;
using TCellPicture = std::array<uint8_t, PictureBytes>;

// The picture of side `side` centred on (cx, cy), in the coordinates of the
// image (pixel centres at whole numbers). False when the square does not lie
// inside the image.
bool SamplePicture(const TPixelImage& image, double cx, double cy, double side, TCellPicture& out);

// The distance of two pictures: the mean absolute difference of their
// samples inside the circle the square holds (the corners, where a piece's
// ring or a highlight may show, do not count), 0 to 255.
double PictureDistance(const TCellPicture& a, const TCellPicture& b);

// How sure a reading of one cell is.
struct TCellVerdict {
    int Code = 0; // 0 to 14, or UnsureCode
    double Best = 0; // distance to the nearest picture of Code's kind
    double Second = 0; // distance to the nearest picture of any other kind
};

// A reading that could not tell what a cell holds.
constexpr int UnsureCode = -1;

// The pictures a scheme knows: for each piece code 1 to 14 one or more, and
// for the empty cell (code 0) the different looks of the empty cells seen at
// calibration (edges, crossings, the palace, the river).
class TPieceModel {
public:
    struct TReference {
        int Code = 0;
        TCellPicture Picture {};
    };

    TPieceModel() = default;
    explicit TPieceModel(std::vector<TReference> references);

    bool Empty() const { return m_References.empty(); }
    const std::vector<TReference>& References() const { return m_References; }

    // The code of a picture, or UnsureCode when its nearest kind is not
    // clearly nearer than the next one: the nearest must lie within
    // AcceptShare of the distance that separates that kind from its nearest
    // other kind, and the next kind that much farther off. So a picture
    // halfway between two kinds (a piece half drawn) is never taken.
    TCellVerdict Classify(const TCellPicture& picture) const;

    // The distance from the pictures of code to those of the nearest other
    // code (-1 when that code or every other has no picture), and that code.
    double Separation(int code, int* nearest = nullptr) const;

    // Stored form: a version byte, then each reference as its code and its
    // samples. FromBytes gives an empty model for bytes it cannot read.
    std::string ToBytes() const;
    static TPieceModel FromBytes(const std::string& bytes);

    static constexpr double AcceptShare = 0.4;

private:
    void Measure();

    std::vector<TReference> m_References;
    std::array<double, 15> m_Separation {}; // by code, -1 when not known
    std::array<int, 15> m_Nearest {};
};
