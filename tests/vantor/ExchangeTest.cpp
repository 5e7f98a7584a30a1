// Static exchange evaluation: who wins what when both sides keep capturing on a square.
#include "Exchange.h"
#include "TestPositions.h"

#include "rules/ccMoveGen.h"

#include <gtest/gtest.h>

namespace {

TEST(Exchange, WhatACaptureWinsOrLoses)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        int Gain;
    };
    const TCase cases[] = {
        // A rook takes a lone pawn.
        {"3k5/9/9/9/4p4/4R4/9/9/9/5K3 w", "e4e5", 100},
        // The pawn is guarded by a knight: the rook is lost for it.
        {"3k5/9/9/2n6/4p4/4R4/9/9/9/5K3 w", "e4e5", 100 - 900},
        // The knight's leg is blocked: it guards nothing.
        {"3k5/9/9/2np5/4p4/4R4/9/9/9/5K3 w", "e4e5", 100},
        // A cannon over its screen takes a rook, which a rook on the rank takes back.
        {"3k5/9/9/r3r4/9/9/4P4/4C4/9/5K3 w", "e2e6", 900 - 450},
        // With no one to take back, the whole rook.
        {"3k5/9/9/4r4/9/9/4P4/4C4/9/5K3 w", "e2e6", 900},
        // A cannon on e9 sees e5 over the knight on e8; with no screen but the
        // pawn itself, it sees nothing once the pawn is gone.
        {"3kc4/4n4/9/9/4p4/4R4/9/9/9/5K3 w", "e4e5", 100 - 900},
        {"3kc4/9/9/9/4p4/4R4/9/9/9/5K3 w", "e4e5", 100},
        // A pawn across the river defends sideways; one on its own side does not.
        {"3k5/9/9/9/9/3pp4/4R4/9/9/5K3 w", "e3e4", 100 - 900},
        {"3k5/9/9/9/3pp4/4R4/9/9/9/5K3 w", "e4e5", 100},
        // An advisor defends its palace.
        {"3k5/4a4/5n3/5R3/9/9/9/9/9/5K3 w", "f6f7", 400 - 900},
    };
    for (const TCase& c : cases) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(c.Fen)) << c.Fen;
        const int move = MoveOf(c.Move);
        ASSERT_TRUE(pos.IsLegalMove(SrcOf(move), DstOf(move))) << c.Fen << " " << c.Move;
        const std::string before = pos.GetFen();
        EXPECT_EQ(StaticExchange(pos, move), c.Gain) << c.Fen << " " << c.Move;
        EXPECT_EQ(pos.GetFen(), before) << "the position is left as it was";
    }
}

TEST(Exchange, NeverChangesThePositionAndNeverGainsMoreThanTheVictim)
{
    for (const std::string& fen : RandomGameFens(40, 17, 80)) {
        TccPosition pos;
        pos.LoadFen(fen);
        const std::string before = pos.GetFen();
        int moves[kMaxCandidates];
        const int n = GenerateCandidates(pos, moves, true);
        for (int i = 0; i < n; ++i) {
            const int victim = pos.m_Squares[DstOf(moves[i])];
            const int gain = StaticExchange(pos, moves[i]);
            EXPECT_LE(gain, ExchangeValue(victim)) << fen << " " << TccPosition::MoveToIccs(moves[i]);
            EXPECT_GE(gain, ExchangeValue(victim) - ExchangeValue(pos.m_Squares[SrcOf(moves[i])]))
                << fen << " " << TccPosition::MoveToIccs(moves[i]);
        }
        EXPECT_EQ(pos.GetFen(), before);
    }
}

} // namespace
