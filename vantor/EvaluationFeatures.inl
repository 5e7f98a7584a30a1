// The leaf features of the evaluation; included by Evaluation.h.

#include "rules/ccMoveTables.h"

#include <algorithm>

namespace EvalDetail {

// Bits set in a line's mask (ten bits at most), without relying on a
// processor instruction the baseline target may lack.
inline int LineCount(unsigned mask)
{
    static constexpr uint8_t kNibble[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return kNibble[mask & 15] + kNibble[(mask >> 4) & 15] + kNibble[(mask >> 8) & 15];
}

inline int PieceCount(const TccPosition& pos, int side, int first, int last)
{
    const int tag = SideTag(side);
    int n = 0;
    for (int p = tag + first; p <= tag + last; ++p)
        n += pos.m_Pieces[p] != 0;
    return n;
}

inline bool Crossed(int side, int sq)
{
    return side == 0 ? RankOf(sq) <= 7 : RankOf(sq) >= 8;
}

// The leaf features of one side, with sign +1 for red and -1 for black.
template <class TSink>
void SideFeatures(const TccPosition& pos, int side, int sign, TSink& sink)
{
    const TccMoveTables& T = MoveTables();
    const int tag = SideTag(side), oppTag = SideTag(1 - side);
    const uint8_t* squares = pos.m_Squares.data();
    const uint8_t* pieces = pos.m_Pieces.data();

    const int rooks = PieceCount(pos, side, 7, 8);
    const int knights = PieceCount(pos, side, 5, 6);
    const int cannons = PieceCount(pos, side, 9, 10);

    // Mobility: knights count the squares their free legs lead to; rooks and
    // cannons the empty points along their lines.
    int knightMoves = 0, rookMoves = 0, cannonMoves = 0;
    for (int p = tag + 5; p <= tag + 6; ++p) {
        const int sq = pieces[p];
        if (!sq)
            continue;
        for (int i = 0; T.KnightTargets[sq][i]; ++i)
            knightMoves += squares[T.KnightLegs[sq][i]] == 0 && !(squares[T.KnightTargets[sq][i]] & tag);
    }
    for (int p = tag + 7; p <= tag + 10; ++p) {
        const int sq = pieces[p];
        if (!sq)
            continue;
        const int r = RankOf(sq), f = FileOf(sq);
        const int n = LineCount(T.RankSlide[f - 3][pos.m_BitRanks[r]].QuietMask)
            + LineCount(T.FileSlide[r - 3][pos.m_BitFiles[f]].QuietMask);
        (p <= tag + 8 ? rookMoves : cannonMoves) += n;
    }
    sink.Add(kWeightMobility + 0, sign * knightMoves);
    sink.Add(kWeightMobility + 1, sign * rookMoves);
    sink.Add(kWeightMobility + 2, sign * cannonMoves);

    // Pawns: crossed ones, and those side by side.
    int crossed = 0, linked = 0;
    for (int p = tag + 11; p <= tag + 15; ++p) {
        const int sq = pieces[p];
        if (!sq || !Crossed(side, sq))
            continue;
        ++crossed;
        const int right = squares[sq + 1];
        linked += right >= tag + 11 && right <= tag + 15;
    }
    sink.AddLate(kWeightLate + 0, sign * rooks);
    sink.AddLate(kWeightLate + 1, sign * knights);
    sink.AddLate(kWeightLate + 2, sign * cannons);
    sink.AddLate(kWeightLate + 3, sign * crossed);
    sink.Add(kWeightLinkedPawns, sign * linked);

    // Rooks on files without pawns, or without their own.
    for (int p = tag + 7; p <= tag + 8; ++p) {
        const int sq = pieces[p];
        if (!sq)
            continue;
        bool own = false, other = false;
        for (int q = 11; q <= 15; ++q) {
            own |= pieces[tag + q] && FileOf(pieces[tag + q]) == FileOf(sq);
            other |= pieces[oppTag + q] && FileOf(pieces[oppTag + q]) == FileOf(sq);
        }
        if (!own)
            sink.Add(other ? kWeightRookHalfOpenFile : kWeightRookOpenFile, sign);
    }

    const int missingAdvisors = 2 - PieceCount(pos, 1 - side, 1, 2);
    const int missingBishops = 2 - PieceCount(pos, 1 - side, 3, 4);

    // Against the other king.
    const int king = pieces[oppTag];
    if (king) {
        const int kr = RankOf(king), kf = FileOf(king);
        const TSlideEntry& onFile = T.FileSlide[kr - 3][pos.m_BitFiles[kf]];
        const TSlideEntry& onRank = T.RankSlide[kf - 3][pos.m_BitRanks[kr]];
        int hollow = 0, lined = 0;
        for (int p = tag + 9; p <= tag + 10; ++p) {
            const int sq = pieces[p];
            if (!sq)
                continue;
            if (FileOf(sq) == kf)
                (onFile.RookMask & T.FileBit[sq] ? hollow : lined) += 1;
            else if (RankOf(sq) == kr)
                (onRank.RookMask & T.RankBit[sq] ? hollow : lined) += 1;
        }
        sink.Add(kWeightHollowCannon, sign * hollow);
        sink.Add(kWeightCannonOnKingLine, sign * lined);

        // The other palace and the rank in front of it, a file wider on each side.
        const int rankLow = side == 0 ? 3 : 9, rankHigh = side == 0 ? 6 : 12;
        int near[4] = {};
        auto inZone = [&](int sq) {
            const int r = RankOf(sq), f = FileOf(sq);
            return r >= rankLow && r <= rankHigh && f >= 5 && f <= 9;
        };
        for (int p = tag + 5; p <= tag + 15; ++p) {
            const int sq = pieces[p];
            if (!sq || !inZone(sq))
                continue;
            const int kind = PieceKind(p);
            ++near[kind == 4 ? 0 : kind == 3 ? 1 : kind == 5 ? 2 : 3];
        }
        for (int i = 0; i < 4; ++i)
            sink.Add(kWeightNearKing + i, sign * near[i]);
        // Attackers together count for more than each alone, and more still without advisors.
        const int together = std::min(5, near[0] + near[1] + near[2] + near[3]);
        sink.Add(kWeightAttackSquared, sign * together * together);
        sink.Add(kWeightAttackWithoutAdvisors, sign * together * missingAdvisors);
    }

    // Attackers against missing defenders.
    const int attackers[3] = {rooks, knights, cannons};
    for (int i = 0; i < 3; ++i) {
        sink.Add(kWeightMissingAdvisor + i, sign * missingAdvisors * attackers[i]);
        sink.Add(kWeightMissingBishop + i, sign * missingBishops * attackers[i]);
    }

    sink.Add(kWeightTwoRooks, sign * (rooks == 2));
    sink.Add(kWeightKnightAndCannon, sign * (knights > 0 && cannons > 0));
}

} // namespace EvalDetail

template <class TSink>
void LeafFeatures(const TccPosition& pos, TSink& sink)
{
    EvalDetail::SideFeatures(pos, 0, 1, sink);
    EvalDetail::SideFeatures(pos, 1, -1, sink);
}
