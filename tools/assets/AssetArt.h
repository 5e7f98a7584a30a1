#pragma once

// The drawing routines of kelmira-assets: board pictures, pieces, markers,
// lamps, backgrounds and move sounds. Everything is drawn from code with fixed
// seeds, so two runs give the same files.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Fonts

struct TArtFonts {
    QString Piece; // piece characters (heavy serif)
    QString Compact; // piece characters at small sizes, where even strokes read better
    QString Text; // river text and file numbers
};

// Picks installed CJK families; on failure error names what was tried.
bool FindArtFonts(TArtFonts& fonts, QString& error);
QFont ArtFont(const QString& family, double pixelSize, bool bold);

// Noise: value noise on an integer lattice, optionally wrapping with the given
// periods (in lattice cells) so textures tile.

double LatticeValue(int x, int y, uint32_t seed);
double ValueNoise(double x, double y, uint32_t seed, int periodX = 0, int periodY = 0);
double Fbm(double x, double y, uint32_t seed, int octaves, int periodX = 0, int periodY = 0);

QColor Mix(const QColor& a, const QColor& b, double t);

// Board pictures

struct TBoardStyle {
    int Width = 0, Height = 0;
    int Pitch = 0; // cell side
    int First = 0; // left and top edge of cell (0, 0)
    int Line = 1; // grid line width
    int FrameGap = 4; // grid outline to the heavy frame line
    int FrameHeavy = 2; // heavy frame line width
    int FrameSpace = 2; // heavy frame line to the thin outer line
    int MarkGap = 2; // point marks: distance from the lines
    int MarkArm = 5; // point marks: arm length
    double RiverPx = 0; // river text size; 0 leaves the river empty
    double NumberPx = 0; // file number size
    uint32_t Seed = 1;

    // Pixel of grid line i (column or row), the point at the cell centre.
    int Grid(int i) const { return First + Pitch * i + Pitch / 2; }
    // First pixel covered by a line through grid pixel g.
    int LineLo(int g) const { return g - Line / 2; }
    // Geometric centre of that line.
    double LineMid(int g) const { return LineLo(g) + Line / 2.0; }
    // The box just outside the thin outer frame line (exclusive right/bottom).
    int FrameLeft() const;
    int FrameTop() const;
    int FrameRight() const;
    int FrameBottom() const;
};

struct TSizeSet {
    const char* Folder;
    int Width, Height, Pitch, First;
    int Lamp;
};

extern const std::array<TSizeSet, 3> kSizeSets;

TBoardStyle BoardStyleFor(const TSizeSet& set);
TBoardStyle MiniBoardStyle();

QImage DrawBoard(const TBoardStyle& style, const TArtFonts& fonts);
// File numbers; turned = black at the bottom.
QImage DrawFileNumbers(const TBoardStyle& style, const TArtFonts& fonts, bool turned);

// Pieces and markers

// kind: 0 king, 1 advisor, 2 bishop, 3 knight, 4 rook, 5 cannon, 6 pawn.
QImage DrawPiece(int size, bool red, int kind, const TArtFonts& fonts, bool mini);
QImage DrawMoveMarker(int size);
QImage DrawLamp(int size, bool lit);
// Status-bar picture of an engine mode (0 to 4), 16 x 16.
QImage DrawModeIcon(int mode);
// The pictures of the toolbar commands, 24 x 24, by file name (without ".png").
std::vector<QString> ToolbarIconNames();
QImage DrawToolbarIcon(const QString& name);

// Backgrounds (n = 1..4), tileable.
QImage DrawBackground(int n);

// Sounds: 16-bit mono PCM samples at kSampleRate.
constexpr int kSampleRate = 44100;
std::vector<int16_t> SynthesizeGo();
std::vector<int16_t> SynthesizeEat();
std::vector<int16_t> SynthesizeCheck();
bool WriteWave(const QString& file, const std::vector<int16_t>& samples);

// Composite pictures for looking at the output as a player sees it.
bool WritePreviews(const QString& assetDir, const QString& previewDir);
