/*
 * Works out what a run of captures on one square is worth by playing it on the real position.
 * StaticExchange makes the first move, asks LeastValuableAttacker for each side's next capture in
 * turn, then unmakes them all and folds the gains back from the last capture to the first. Because
 * the captures are really made, lines they open or block count in the next lookup.
 */
#include "Exchange.h"

#include "Evaluation.h"

#include <algorithm>

namespace {

constexpr int kKingValue = 10000;

} // namespace

int ExchangeValue(int piece)
{
    const int kind = PieceKind(piece);
    return kind == 0 ? kKingValue : KindValue(kind);
}

// Tries the kinds in rising order of ExchangeValue (pawn 100, advisor and bishop 200, knight 400,
// cannon 450, rook 900, then the king), so the first hit is the cheapest.
int LeastValuableAttacker(const TccPosition& pos, int sq, int side)
{
    const TccMoveTables& T = MoveTables();
    const int tag = SideTag(side);
    const uint8_t* squares = pos.m_Squares.data();
    const uint8_t* pieces = pos.m_Pieces.data();

    // Pawns: from behind, and from the sides once across the river.
    const int behind = side == 0 ? sq + 16 : sq - 16;
    // A pawn attacking sideways stands on the target's own rank, so the target's rank tells
    // whether it has crossed.
    const bool crossed = side == 0 ? RankOf(sq) <= 7 : RankOf(sq) >= 8;
    auto isPawn = [&](int s) { return squares[s] >= tag + 11 && squares[s] <= tag + 15; };
    if (isPawn(behind))
        return behind;
    if (crossed) {
        if (isPawn(sq - 1))
            return sq - 1;
        if (isPawn(sq + 1))
            return sq + 1;
    }
    // Advisors and bishops.
    if (T.InPalace[sq])
        for (int p = tag + 1; p <= tag + 2; ++p)
            if (pieces[p] && T.StepKindOf(sq - pieces[p]) == 2)
                return pieces[p];
    const bool ownHalf = side == 0 ? RankOf(sq) >= 8 : RankOf(sq) <= 7;
    if (ownHalf)
        for (int p = tag + 3; p <= tag + 4; ++p) {
            const int from = pieces[p];
            if (from && T.StepKindOf(sq - from) == 3 && squares[(from + sq) / 2] == 0)
                return from;
        }
    // Knights: the leg next to the knight must be free.
    for (int p = tag + 5; p <= tag + 6; ++p) {
        const int from = pieces[p];
        if (!from)
            continue;
        const int leg = T.KnightLegOf(sq - from);
        if (leg != 0 && squares[from + leg] == 0)
            return from;
    }
    // Cannons, then rooks: along the line, seen from the target.
    const int r = RankOf(sq), f = FileOf(sq);
    // Captures along a line work the same in both directions, so the masks are looked up from the
    // target and tested against each attacker's bit.
    const TSlideEntry& onFile = T.FileSlide[r - 3][pos.m_BitFiles[f]];
    const TSlideEntry& onRank = T.RankSlide[f - 3][pos.m_BitRanks[r]];
    for (int cannon = 1; cannon >= 0; --cannon)
        for (int p = tag + (cannon ? 9 : 7); p <= tag + (cannon ? 10 : 8); ++p) {
            const int from = pieces[p];
            if (!from)
                continue;
            if (FileOf(from) == f) {
                if ((cannon ? onFile.CannonMask : onFile.RookMask) & T.FileBit[from])
                    return from;
            } else if (RankOf(from) == r) {
                if ((cannon ? onRank.CannonMask : onRank.RookMask) & T.RankBit[from])
                    return from;
            }
        }
    // The king, a step inside its palace.
    const int king = pieces[tag];
    if (king && T.InPalace[sq] && T.StepKindOf(sq - king) == 1)
        return king;
    return 0;
}

int StaticExchange(TccPosition& pos, int move)
{
    const int to = DstOf(move);
    int gain[34];
    int made[34];
    unsigned taken[34];
    gain[0] = pos.m_Squares[to] ? ExchangeValue(pos.m_Squares[to]) : 0;
    int onTarget = ExchangeValue(pos.m_Squares[SrcOf(move)]);
    int side = PieceSide(pos.m_Squares[SrcOf(move)]);
    made[0] = move;
    taken[0] = pos.MakeMove(move);
    int count = 1;
    int d = 0;
    while (count < 34) {
        side = 1 - side;
        const int from = LeastValuableAttacker(pos, to, side);
        if (!from)
            break;
        ++d;
        // gain[d] is the balance of the side capturing at step d if the exchange ends there. A
        // rook taking a pawn guarded by a pawn gives gain[0] = 100, then gain[1] = 900 - 100 =
        // 800.
        gain[d] = onTarget - gain[d - 1];
        // Whatever comes next cannot change the result.
        if (std::max(-gain[d - 1], gain[d]) < 0)
            break;
        onTarget = ExchangeValue(pos.m_Squares[from]);
        made[count] = MakeMoveCode(from, to);
        taken[count] = pos.MakeMove(made[count]);
        ++count;
    }
    while (count > 0) {
        --count;
        pos.UnmakeMove(made[count], taken[count]);
    }
    // A side may stop instead of recapturing, hence the max. The rook's example ends as -max(-100,
    // 800) = -800.
    for (; d > 0; --d)
        gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
    return gain[0];
}
