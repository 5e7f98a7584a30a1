#include "rules/ccPosition.h"

// Checking

bool TccPosition::IsInCheck(int side) const
{
    const TccMoveTables& T = *m_Tables;
    const int K = m_Pieces[SideTag(side)];
    if (K == 0)
        return false; // a side without a king (edited position) is never in check
    const int opp = SideTag(1 - side);
    const int kr = K >> 4, kf = K & 15;
    const TSlideEntry& onFile = T.FileSlide[kr - 3][m_BitFiles[kf]];
    const TSlideEntry& onRank = T.RankSlide[kf - 3][m_BitRanks[kr]];

    // Facing kings: the opposing king is the first piece along the file.
    const int oppKing = m_Pieces[opp];
    if (oppKing != 0 && (oppKing & 15) == kf && (onFile.RookMask & T.FileBit[oppKing]))
        return true;

    for (int n = opp + 5; n <= opp + 6; ++n) {
        const int sq = m_Pieces[n];
        if (sq == 0)
            continue;
        const int leg = T.KnightLegOf(K - sq);
        if (leg != 0 && m_Squares[sq + leg] == 0)
            return true;
    }

    for (int n = opp + 7; n <= opp + 10; ++n) {
        const int sq = m_Pieces[n];
        if (sq == 0)
            continue;
        const bool cannon = n >= opp + 9;
        if ((sq & 15) == kf) {
            if ((cannon ? onFile.CannonMask : onFile.RookMask) & T.FileBit[sq])
                return true;
        } else if ((sq >> 4) == kr) {
            if ((cannon ? onRank.CannonMask : onRank.RookMask) & T.RankBit[sq])
                return true;
        }
    }

    auto isOppPawn = [&](int sq) {
        const int p = m_Squares[sq];
        return p >= opp + 11 && p <= opp + 15;
    };
    const int front = side == 0 ? K - 16 : K + 16;
    return isOppPawn(K - 1) || isOppPawn(K + 1) || isOppPawn(front);
}

bool TccPosition::IsLegalMove(int srcSq, int dstSq)
{
    const TccMoveTables& T = *m_Tables;
    // Squares off the board are never part of a move.
    if (srcSq < 0 || srcSq > 255 || dstSq < 0 || dstSq > 255 || !T.OnBoard[srcSq] || !T.OnBoard[dstSq])
        return false;
    const int p = m_Squares[srcSq];
    const int tag = SideTag(m_Side);
    if (p == 0 || !(p & tag))
        return false;
    const int q = m_Squares[dstSq];
    if (q & tag)
        return false;

    const int diff = dstSq - srcSq;
    switch (PieceKind(p)) {
    case 0:
        if (!T.InPalace[dstSq] || T.StepKindOf(diff) != 1)
            return false;
        break;
    case 1:
        if (!T.InPalace[dstSq] || T.StepKindOf(diff) != 2)
            return false;
        break;
    case 2:
        if (T.StepKindOf(diff) != 3 || m_Squares[(srcSq + dstSq) / 2] != 0 || ((srcSq ^ dstSq) & 0x80))
            return false;
        break;
    case 3: {
        const int leg = T.KnightLegOf(diff);
        if (leg == 0 || m_Squares[srcSq + leg] != 0)
            return false;
        break;
    }
    case 4:
    case 5: {
        const bool cannon = PieceKind(p) == 5;
        const TSlideEntry* e;
        uint16_t bit;
        if ((srcSq & 15) == (dstSq & 15)) {
            e = &T.FileSlide[(srcSq >> 4) - 3][m_BitFiles[srcSq & 15]];
            bit = T.FileBit[dstSq];
        } else if ((srcSq >> 4) == (dstSq >> 4)) {
            e = &T.RankSlide[(srcSq & 15) - 3][m_BitRanks[srcSq >> 4]];
            bit = T.RankBit[dstSq];
        } else {
            return false;
        }
        const uint16_t mask = q == 0 ? e->QuietMask : cannon ? e->CannonMask : e->RookMask;
        if (!(mask & bit))
            return false;
        break;
    }
    default: {
        const bool red = m_Side == 0;
        const int forward = red ? -16 : 16;
        const bool acrossRiver = red ? !(dstSq & 0x80) : (dstSq & 0x80);
        if (!(diff == forward || (acrossRiver && (diff == -1 || diff == 1))))
            return false;
        break;
    }
    }

    const int move = MakeMoveCode(srcSq, dstSq);
    const unsigned captured = MakeMove(move);
    const bool inCheck = IsInCheck(m_Side);
    UnmakeMove(move, captured);
    return !inCheck;
}

bool TccPosition::IsMated()
{
    const TccMoveTables& T = *m_Tables;
    const int tag = SideTag(m_Side);

    // True when the move leaves the own king safe.
    auto tryMove = [&](int src, int dst) {
        if (m_Squares[dst] & tag)
            return false;
        const int move = MakeMoveCode(src, dst);
        const unsigned captured = MakeMove(move);
        const bool inCheck = IsInCheck(m_Side);
        UnmakeMove(move, captured);
        return !inCheck;
    };

    for (int p = tag; p < tag + 16; ++p) {
        const int sq = m_Pieces[p];
        if (sq == 0)
            continue;
        switch (PieceKind(p)) {
        case 0:
            for (const uint8_t* t = T.KingTargets[sq]; *t; ++t)
                if (tryMove(sq, *t))
                    return false;
            break;
        case 1:
            for (const uint8_t* t = T.AdvisorTargets[sq]; *t; ++t)
                if (tryMove(sq, *t))
                    return false;
            break;
        case 2:
            for (int i = 0; T.BishopTargets[sq][i]; ++i)
                if (m_Squares[T.BishopEyes[sq][i]] == 0 && tryMove(sq, T.BishopTargets[sq][i]))
                    return false;
            break;
        case 3:
            for (int i = 0; T.KnightTargets[sq][i]; ++i)
                if (m_Squares[T.KnightLegs[sq][i]] == 0 && tryMove(sq, T.KnightTargets[sq][i]))
                    return false;
            break;
        case 4:
        case 5: {
            const bool cannon = PieceKind(p) == 5;
            const int r = sq >> 4, f = sq & 15;
            const TSlideEntry& onRank = T.RankSlide[f - 3][m_BitRanks[r]];
            const TSlideEntry& onFile = T.FileSlide[r - 3][m_BitFiles[f]];
            for (const uint8_t* t = onRank.Quiet; *t; ++t)
                if (tryMove(sq, r * 16 + *t))
                    return false;
            for (const uint8_t* t = cannon ? onRank.CannonCapture : onRank.RookCapture; *t; ++t)
                if (tryMove(sq, r * 16 + *t))
                    return false;
            for (const uint8_t* t = onFile.Quiet; *t; ++t)
                if (tryMove(sq, *t * 16 + f))
                    return false;
            for (const uint8_t* t = cannon ? onFile.CannonCapture : onFile.RookCapture; *t; ++t)
                if (tryMove(sq, *t * 16 + f))
                    return false;
            break;
        }
        default:
            for (const uint8_t* t = T.PawnTargets[m_Side][sq]; *t; ++t)
                if (tryMove(sq, *t))
                    return false;
            break;
        }
    }
    return true;
}
