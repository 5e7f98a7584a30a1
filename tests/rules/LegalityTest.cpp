#include "TestPositions.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";

TEST(Legality, StartPosition)
{
    TccPosition pos;
    EXPECT_FALSE(pos.IsMated());
    EXPECT_FALSE(pos.IsInCheck(0));
    EXPECT_FALSE(pos.IsInCheck(1));
    pos.m_Side = 1;
    EXPECT_FALSE(pos.IsMated());
}

TEST(Legality, FacingKingsCheckEachOther)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("4k4/9/9/9/9/9/9/9/9/4K4 w"));
    EXPECT_TRUE(pos.IsInCheck(0));
    EXPECT_TRUE(pos.IsInCheck(1));
    ASSERT_TRUE(pos.LoadFen("4k4/9/9/9/4P4/9/9/9/9/4K4 w"));
    EXPECT_FALSE(pos.IsInCheck(0));
    EXPECT_FALSE(pos.IsInCheck(1));
}

struct MoveCase {
    const char* fen;
    const char* move;
    bool legal;
    const char* why;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.move << " (" << c.why << ")";
}

class MoveLegality : public ::testing::TestWithParam<MoveCase> { };

TEST_P(MoveLegality, JudgesTheMove)
{
    const MoveCase& c = GetParam();
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen(c.fen));
    const std::string before = pos.GetFen();
    const int m = MoveOf(c.move);
    EXPECT_EQ(pos.IsLegalMove(SrcOf(m), DstOf(m)), c.legal) << c.why;
    EXPECT_EQ(pos.GetFen(), before) << "the position is left as it was";
    EXPECT_EQ(ConsistencyFault(pos), "");
}

INSTANTIATE_TEST_SUITE_P(Rules, MoveLegality,
    ::testing::Values(MoveCase {kStart, "h2e2", true, "cannon moves sideways"},
        MoveCase {kStart, "h2h9", true, "cannon captures over one screen"},
        MoveCase {kStart, "h2h8", false, "cannon may not land on an empty square beyond a screen"},
        MoveCase {kStart, "h2h6", true, "cannon moves up to the screen"},
        MoveCase {"4k4/9/4p4/9/9/4p4/4p4/9/4C4/3K5 w", "e1e7", false, "cannon capture over two screens"},
        MoveCase {"4k4/9/4p4/9/9/4p4/9/9/4C4/3K5 w", "e1e7", true, "cannon capture over one screen"},
        MoveCase {"4k4/9/9/9/9/4p4/4p4/9/4R4/3K5 w", "e1e3", true, "rook captures the first piece"},
        MoveCase {"4k4/9/9/9/9/4p4/4p4/9/4R4/3K5 w", "e1e4", false, "rook may not jump a piece"},
        MoveCase {kStart, "a0a3", false, "rook may not capture its own pawn"},
        MoveCase {kStart, "a0b1", false, "rook moves only along lines"},
        MoveCase {kStart, "h0g2", true, "knight with a free leg"},
        MoveCase {kStart, "h0f1", false, "knight whose leg is blocked by the bishop"},
        MoveCase {"3k5/9/9/9/9/9/9/9/1P7/1N2K4 w", "b0c2", false, "knight leg blocked above"},
        MoveCase {"3k5/9/9/9/9/9/9/9/9/1N2K4 w", "b0c2", true, "knight leg free"},
        MoveCase {kStart, "c0e2", true, "bishop with a free eye"},
        MoveCase {"3k5/9/9/9/9/9/9/9/3P5/2B1K4 w", "c0e2", false, "bishop whose eye is blocked"},
        MoveCase {"3k5/9/9/9/9/2B6/9/9/9/4K4 w", "c4e6", false, "bishop may not cross the river"},
        MoveCase {"3k5/9/9/9/9/2B6/9/9/9/4K4 w", "c4a2", true, "bishop stays on its side"},
        MoveCase {kStart, "d0e1", true, "advisor steps into the palace centre"},
        MoveCase {"3k5/9/9/9/9/9/9/9/4A4/4K4 w", "e1d2", true, "advisor diagonal in the palace"},
        MoveCase {"3k5/9/9/9/9/9/9/9/4A4/4K4 w", "e1e2", false, "advisor moves only diagonally"},
        MoveCase {"3k5/9/9/9/9/9/9/9/9/3AK4 w", "d0c1", false, "advisor may not leave the palace"},
        MoveCase {"3k5/9/9/9/9/9/9/9/9/4K4 w", "e0e1", true, "king steps in the palace"},
        MoveCase {"3k5/9/9/9/9/9/9/9/9/3K5 w", "d0c0", false, "king may not leave the palace"},
        MoveCase {"3k5/9/9/9/9/9/9/9/9/4K4 w", "e0d1", false, "king moves only orthogonally"},
        MoveCase {"3k5/9/9/9/9/9/9/9/9/4K4 w", "e0d0", false, "king may not face the other king"},
        MoveCase {"4k4/9/9/9/9/9/9/4P4/9/3K5 w", "d0e0", true, "a pawn stands between the kings"},
        MoveCase {"4k4/9/9/9/9/9/9/9/4R4/4K4 w", "e1d1", false, "rook may not uncover the facing kings"},
        MoveCase {"4k4/9/9/9/9/9/9/9/4R4/4K4 w", "e1e5", true, "rook stays between the kings"},
        MoveCase {kStart, "e3e4", true, "pawn steps forward"},
        MoveCase {kStart, "e3d3", false, "pawn may not move sideways before the river"},
        MoveCase {"4k4/9/9/4P4/9/9/9/9/9/3K5 w", "e6d6", true, "pawn across the river moves sideways"},
        MoveCase {"4k4/9/9/4P4/9/9/9/9/9/3K5 w", "e6e5", false, "pawn never moves backwards"},
        MoveCase {"4k4/9/9/9/4P4/9/9/9/9/3K5 w", "e5d5", true, "red pawn on rank 7 of the board moves sideways"},
        MoveCase {"4k4/9/9/9/9/4P4/9/9/9/3K5 w", "e4d4", false, "red pawn on its own side of the river"},
        MoveCase {"3k5/9/9/9/9/4p4/9/9/9/4K4 b", "e4d4", true, "black pawn across the river"},
        MoveCase {"3k5/9/9/9/4p4/9/9/9/9/4K4 b", "e5d5", false, "black pawn before the river"},
        MoveCase {"3k5/9/9/9/4p4/9/9/9/9/4K4 b", "e5e4", true, "black pawn moves down"},
        MoveCase {kStart, "h7e7", false, "black piece on red's turn"}, MoveCase {kStart, "e4e5", false, "empty source"},
        MoveCase {"3k5/9/9/9/5r3/9/9/9/9/4K4 w", "e0f0", false, "king may not step into a rook's line"},
        MoveCase {"3k5/9/9/9/5r3/9/9/9/9/4K4 w", "e0e1", true, "king steps beside the line"},
        MoveCase {"4k4/9/9/9/9/9/9/9/4R4/4K4 w", "e1e9", true, "a capture of the king is judged like any move"}));

TEST(Legality, SquaresOffTheBoardAreNeverLegal)
{
    TccPosition pos;
    EXPECT_FALSE(pos.IsLegalMove(0, 0));
    EXPECT_FALSE(pos.IsLegalMove(0xC3, 0xC2));
    EXPECT_FALSE(pos.IsLegalMove(0x93, 0x83 - 0x80));
    EXPECT_FALSE(pos.IsLegalMove(-1, 300));
    EXPECT_FALSE(pos.IsLegalMove(0xCB, 0xCC));
}

TEST(Legality, StalemateIsALoss)
{
    // Black is not in check, but the king has no safe square and nothing else moves.
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3k5/9/3PR4/9/9/9/9/9/9/5K3 b"));
    EXPECT_FALSE(pos.IsInCheck(1));
    EXPECT_TRUE(pos.IsMated());
}

TEST(Legality, CheckWithAnEscapeIsNoLoss)
{
    // Taking the rook on e9 would face the red king; d8 is free.
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3kR4/9/9/9/9/9/9/9/9/4K4 b"));
    EXPECT_TRUE(pos.IsInCheck(1));
    EXPECT_FALSE(pos.IsLegalMove(0x36, 0x37));
    EXPECT_TRUE(pos.IsLegalMove(0x36, 0x46));
    EXPECT_FALSE(pos.IsMated());
}

TEST(Legality, DoubleRookMate)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3k5/2R6/3R5/9/9/9/9/9/9/4K4 b"));
    EXPECT_TRUE(pos.IsInCheck(1));
    EXPECT_TRUE(pos.IsMated());
}

TEST(Legality, PiecesWhereTheyCannotStandAddNoCandidates)
{
    // The red pawn stands on red's back rank, where no red pawn can come; its
    // only candidate for IsMated would be a forward step, which the tables omit.
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/9/9/9/9/9/4r4/2P2K3 w"));
    ASSERT_FALSE(pos.IsInCheck(0));
    EXPECT_TRUE(pos.IsLegalMove(0xC5, 0xB5)) << "IsLegalMove still judges by the kind rules";
    // The king on f0 is held by the rook on e1 and the facing king.
    EXPECT_FALSE(pos.IsLegalMove(0xC8, 0xB8));
    EXPECT_FALSE(pos.IsLegalMove(0xC8, 0xC7));
    EXPECT_TRUE(pos.IsMated());
}

TEST(Legality, SideWithoutKingIsNeverInCheck)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("4k4/9/9/9/9/9/9/9/4r4/9 w"));
    EXPECT_FALSE(pos.IsInCheck(0));
}

TEST(Legality, PawnChecksFromTheSideAndFront)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/9/9/9/9/9/4p4/4K4 w"));
    EXPECT_TRUE(pos.IsInCheck(0));
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/9/9/9/9/9/9/3pK4 w"));
    EXPECT_TRUE(pos.IsInCheck(0));
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/9/9/9/9/9/9/4K4 w"));
    EXPECT_FALSE(pos.IsInCheck(0));
    ASSERT_TRUE(pos.LoadFen("4k4/4P4/9/9/9/9/9/9/9/3K5 b"));
    EXPECT_TRUE(pos.IsInCheck(1));
    // A pawn behind the king does not attack it.
    ASSERT_TRUE(pos.LoadFen("4P4/4k4/9/9/9/9/9/9/9/3K5 b"));
    EXPECT_FALSE(pos.IsInCheck(1));
}

TEST(Legality, KnightChecksOnlyWithAFreeLeg)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/9/9/9/9/5n3/9/4K4 w"));
    EXPECT_TRUE(pos.IsInCheck(0));
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/9/9/9/9/5n3/4P4/4K4 w"));
    EXPECT_TRUE(pos.IsInCheck(0)) << "the leg of f2-e0 is f1";
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/9/9/9/9/5n3/5P3/4K4 w"));
    EXPECT_FALSE(pos.IsInCheck(0));
}

} // namespace
