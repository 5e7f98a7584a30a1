#pragma once

#include "rules/ccPosition.h"

#include <cstdio>
#include <cstdlib>

// Stops the run when the position's squares, pieces and occupancy words disagree.
inline void RequireConsistent(const TccPosition& pos, const char* where)
{
    const TccMoveTables& T = MoveTables();
    uint16_t ranks[16] = {}, files[16] = {};
    bool ok = true;
    for (int p = 0; p < 48 && ok; ++p) {
        const int sq = pos.m_Pieces[p];
        if (sq == 0)
            continue;
        ok = p >= 16 && T.OnBoard[sq] && pos.m_Squares[sq] == p;
        ranks[sq >> 4] |= T.RankBit[sq];
        files[sq & 15] |= T.FileBit[sq];
    }
    for (int sq = 0; sq < 256 && ok; ++sq) {
        const int p = pos.m_Squares[sq];
        ok = p == 0 || (p < 48 && pos.m_Pieces[p] == sq);
    }
    for (int i = 0; i < 16 && ok; ++i)
        ok = ranks[i] == pos.m_BitRanks[i] && files[i] == pos.m_BitFiles[i];
    if (!ok) {
        std::fprintf(stderr, "inconsistent position after %s: %s\n", where, pos.GetFen().c_str());
        std::abort();
    }
}

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}
