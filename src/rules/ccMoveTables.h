#pragma once

#include <cstdint>

// Tables of the move rules, computed once per process and read-only afterwards.
// Squares are rank * 16 + file on a 16 x 16 array; the board is files 3 to 11
// and ranks 3 to 12. A line (rank or file) is seen as points 0..8 or 0..9; a
// pattern is the occupancy word of the line.

// One slide answer: the three sets looking both ways from a point of a line,
// as bit masks over the line and as lists of line coordinates (the file for a
// rank line, the rank for a file line), lower side first, each ended by 0.
struct TSlideEntry {
    uint16_t QuietMask;
    uint16_t RookMask;
    uint16_t CannonMask;
    uint8_t Quiet[10];
    uint8_t RookCapture[3];
    uint8_t CannonCapture[3];
};

struct TccMoveTables {
    bool OnBoard[256];
    bool InPalace[256];
    uint16_t RankBit[256]; // bit of a board square in its rank word
    uint16_t FileBit[256]; // bit of a board square in its file word

    // Indexed by destination - source + 256.
    int8_t StepKind[513]; // 1 king step, 2 advisor step, 3 bishop step
    int8_t KnightLeg[513]; // leg square offset from the source, 0 when no knight move

    // Target lists ended by 0.
    uint8_t KingTargets[256][5];
    uint8_t AdvisorTargets[256][5];
    uint8_t BishopTargets[256][5];
    uint8_t BishopEyes[256][5];
    uint8_t KnightTargets[256][9];
    uint8_t KnightLegs[256][9];
    uint8_t PawnTargets[2][256][4];

    TSlideEntry RankSlide[9][512];
    TSlideEntry FileSlide[10][1024];

    int StepKindOf(int diff) const { return StepKind[diff + 256]; }
    int KnightLegOf(int diff) const { return KnightLeg[diff + 256]; }
};

// The shared tables; built on the first call (the first position constructed).
const TccMoveTables& MoveTables();

// Kind index of a piece number: 0 king, 1 advisor, 2 bishop, 3 knight, 4 rook,
// 5 cannon, 6 pawn; -1 for 0 to 15.
inline int PieceKind(int piece)
{
    constexpr int8_t kinds[16] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6, 6};
    return piece < 16 ? -1 : kinds[piece & 15];
}
// Side of a piece number: 0 red (16..31), 1 black (32..47).
inline int PieceSide(int piece)
{
    return (piece & 32) ? 1 : 0;
}
// The colour bit of a side: 16 red, 32 black.
inline int SideTag(int side)
{
    return 16 + (side << 4);
}

inline int RankOf(int sq)
{
    return sq >> 4;
}
inline int FileOf(int sq)
{
    return sq & 15;
}
inline int SrcOf(int move)
{
    return move >> 8;
}
inline int DstOf(int move)
{
    return move & 255;
}
inline int MakeMoveCode(int src, int dst)
{
    return (src << 8) | dst;
}
