#include "rules/ccMoveTables.h"

#include <cstdlib>
#include <memory>

namespace {

bool IsBoard(int sq)
{
    int r = sq >> 4, f = sq & 15;
    return sq >= 0 && sq < 256 && r >= 3 && r <= 12 && f >= 3 && f <= 11;
}

bool IsPalace(int sq)
{
    int r = sq >> 4, f = sq & 15;
    return IsBoard(sq) && f >= 6 && f <= 8 && (r <= 5 || r >= 10);
}

// The three sets from point i of a line of n points with occupancy pattern pat.
void BuildSlide(TSlideEntry& e, int i, int pat, int n, int offset)
{
    e = TSlideEntry {};
    int quiet = 0, rook = 0, cannon = 0;
    int nq = 0, nr = 0, nc = 0;
    for (int dir : {-1, +1}) {
        int j = i + dir;
        while (j >= 0 && j < n && !(pat & (1 << j))) {
            e.Quiet[nq++] = static_cast<uint8_t>(j + offset);
            quiet |= 1 << j;
            j += dir;
        }
        if (j < 0 || j >= n)
            continue;
        e.RookCapture[nr++] = static_cast<uint8_t>(j + offset);
        rook |= 1 << j;
        j += dir;
        while (j >= 0 && j < n && !(pat & (1 << j)))
            j += dir;
        if (j < 0 || j >= n)
            continue;
        e.CannonCapture[nc++] = static_cast<uint8_t>(j + offset);
        cannon |= 1 << j;
    }
    e.QuietMask = static_cast<uint16_t>(quiet);
    e.RookMask = static_cast<uint16_t>(rook);
    e.CannonMask = static_cast<uint16_t>(cannon);
}

std::unique_ptr<TccMoveTables> Build()
{
    auto t = std::make_unique<TccMoveTables>();
    TccMoveTables& T = *t;

    for (int sq = 0; sq < 256; ++sq) {
        T.OnBoard[sq] = IsBoard(sq);
        T.InPalace[sq] = IsPalace(sq);
        T.RankBit[sq] = T.OnBoard[sq] ? static_cast<uint16_t>(1 << ((sq & 15) - 3)) : 0;
        T.FileBit[sq] = T.OnBoard[sq] ? static_cast<uint16_t>(1 << ((sq >> 4) - 3)) : 0;
    }

    for (int d : {-16, -1, 1, 16})
        T.StepKind[d + 256] = 1;
    for (int d : {-17, -15, 15, 17})
        T.StepKind[d + 256] = 2;
    for (int d : {-34, -30, 30, 34})
        T.StepKind[d + 256] = 3;

    const int knightDiffs[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
    const int knightLegs[8] = {-16, -16, -1, 1, -1, 1, 16, 16};
    for (int k = 0; k < 8; ++k)
        T.KnightLeg[knightDiffs[k] + 256] = static_cast<int8_t>(knightLegs[k]);

    const int advisorPoints[] = {0x36, 0x38, 0x47, 0x56, 0x58, 0xA6, 0xA8, 0xB7, 0xC6, 0xC8};
    const int bishopPoints[] = {0x35, 0x39, 0x53, 0x57, 0x5B, 0x75, 0x79, 0x85, 0x89, 0xA3, 0xA7, 0xAB, 0xC5, 0xC9};

    for (int sq = 0; sq < 256; ++sq) {
        if (T.InPalace[sq]) {
            int n = 0;
            for (int d : {-16, -1, 1, 16})
                if (IsPalace(sq + d))
                    T.KingTargets[sq][n++] = static_cast<uint8_t>(sq + d);
        }
        if (T.OnBoard[sq]) {
            int n = 0;
            for (int k = 0; k < 8; ++k) {
                int to = sq + knightDiffs[k];
                if (IsBoard(to)) {
                    T.KnightTargets[sq][n] = static_cast<uint8_t>(to);
                    T.KnightLegs[sq][n] = static_cast<uint8_t>(sq + knightLegs[k]);
                    ++n;
                }
            }
        }
    }
    for (int sq : advisorPoints) {
        int n = 0;
        for (int d : {-17, -15, 15, 17})
            if (IsPalace(sq + d))
                T.AdvisorTargets[sq][n++] = static_cast<uint8_t>(sq + d);
    }
    for (int sq : bishopPoints) {
        int n = 0;
        for (int d : {-34, -30, 30, 34}) {
            int to = sq + d;
            if (IsBoard(to) && ((to ^ sq) & 0x80) == 0) {
                T.BishopTargets[sq][n] = static_cast<uint8_t>(to);
                T.BishopEyes[sq][n] = static_cast<uint8_t>((sq + to) / 2);
                ++n;
            }
        }
    }

    // Pawn lists exist only where a pawn of that side can stand in a game.
    for (int sq = 0; sq < 256; ++sq) {
        if (!T.OnBoard[sq])
            continue;
        int r = sq >> 4, f = sq & 15;
        bool oddFile = (f - 3) % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            bool reachable
                = side == 0 ? (r <= 7 || ((r == 8 || r == 9) && oddFile)) : (r >= 8 || ((r == 6 || r == 7) && oddFile));
            if (!reachable)
                continue;
            int n = 0;
            int fwd = side == 0 ? sq - 16 : sq + 16;
            if (IsBoard(fwd))
                T.PawnTargets[side][sq][n++] = static_cast<uint8_t>(fwd);
            bool crossed = side == 0 ? r <= 7 : r >= 8;
            if (crossed)
                for (int d : {-1, 1})
                    if (IsBoard(sq + d))
                        T.PawnTargets[side][sq][n++] = static_cast<uint8_t>(sq + d);
        }
    }

    for (int i = 0; i < 9; ++i)
        for (int pat = 0; pat < 512; ++pat)
            BuildSlide(T.RankSlide[i][pat], i, pat, 9, 3);
    for (int i = 0; i < 10; ++i)
        for (int pat = 0; pat < 1024; ++pat)
            BuildSlide(T.FileSlide[i][pat], i, pat, 10, 3);
    return t;
}

} // namespace

const TccMoveTables& MoveTables()
{
    // Built once, before anything reads it; shared read-only afterwards.
    static const std::unique_ptr<TccMoveTables> tables = Build();
    return *tables;
}
