#include "TestPositions.h"

#include "rules/Gbk.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";

TEST(Fen, StartPositionReadsAndWritesBack)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen(std::string(kStart) + " - - 0 1"));
    EXPECT_EQ(pos.GetFen(), kStart);
    EXPECT_EQ(pos.m_Side, 0);
    EXPECT_EQ(pos.m_StartSide, 0);
    EXPECT_EQ(pos.LastIndex(), 0);
    EXPECT_EQ(pos.Index, 0);
    EXPECT_EQ(ConsistencyFault(pos), "");
    // Red's pieces carry their numbers in kind order.
    EXPECT_EQ(pos.m_Squares[0xC7], 16); // red king on e0
    EXPECT_EQ(pos.m_Squares[0xC3], 23); // first red rook on a0
    EXPECT_EQ(pos.m_Squares[0x37], 32); // black king on e9
    EXPECT_EQ(pos.m_Pieces[27], 0x93); // first red pawn on a3
}

TEST(Fen, ConstructedPositionIsTheStartPosition)
{
    TccPosition pos;
    EXPECT_EQ(pos.GetFen(), kStart);
    EXPECT_EQ(pos.m_Fen, kStart);
    EXPECT_EQ(pos.Result, "*");
    EXPECT_EQ(pos.Event, "");
    EXPECT_EQ(pos.m_MoveList[0].IccsText, "0000");
    EXPECT_EQ(GbkToUtf8(pos.m_MoveList[0].ChineseText), "开始局面");
}

TEST(Fen, TwoKingsOnly)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1"));
    EXPECT_EQ(pos.m_Pieces[32], 0x36);
    EXPECT_EQ(pos.m_Pieces[16], 0xC7);
    EXPECT_EQ(pos.m_Side, 0);
    EXPECT_EQ(pos.GetFen(), "3k5/9/9/9/9/9/9/9/9/4K4 w");
    for (int p = 17; p < 48; ++p) {
        if (p != 32) {
            EXPECT_EQ(pos.m_Pieces[p], 0) << p;
        }
    }
}

struct FenCase {
    const char* input;
    const char* written;
};

void PrintTo(const FenCase& c, std::ostream* os)
{
    *os << c.input;
}

class FenReading : public ::testing::TestWithParam<FenCase> { };

TEST_P(FenReading, WritesBackAsExpected)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen(GetParam().input));
    EXPECT_EQ(pos.GetFen(), GetParam().written);
    EXPECT_EQ(ConsistencyFault(pos), "");
}

INSTANTIATE_TEST_SUITE_P(Dialect, FenReading,
    ::testing::Values(
        // Other letters for advisor, bishop and knight; unknown letters are pawns.
        FenCase {"4k4/9/9/9/9/9/9/9/9/3GEHXK1 w", "4k4/9/9/9/9/9/9/9/9/3ABNPK1 w"},
        FenCase {"3geh1k1/9/9/9/9/9/9/9/9/4K4 b", "3abn1k1/9/9/9/9/9/9/9/9/4K4 b"},
        // "r" and anything but "b" mean red to move; so does a missing side letter.
        FenCase {"4k4/9/9/9/9/9/9/9/9/4K4 r", "4k4/9/9/9/9/9/9/9/9/4K4 w"},
        FenCase {"4k4/9/9/9/9/9/9/9/9/4K4 x", "4k4/9/9/9/9/9/9/9/9/4K4 w"},
        FenCase {"4k4/9/9/9/9/9/9/9/9/4K4 ", "4k4/9/9/9/9/9/9/9/9/4K4 w"},
        // Nothing is placed beyond file i; digits never move past the edge.
        FenCase {"4k4/9/9/9/9/9/9/9/9/RNBAKABNRR w", "4k4/9/9/9/9/9/9/9/9/RNBAKABNR w"},
        FenCase {"4k4/9/9/9/9/9/9/9/9/99RK w", "4k4/9/9/9/9/9/9/9/9/9 w"},
        // A tenth "/" ends the board; the character after it is the side letter.
        FenCase {"4k4/9/9/9/9/9/9/9/9/4K4/b w", "4k4/9/9/9/9/9/9/9/9/4K4 b"},
        // Characters that are neither pieces, digits nor "/" are skipped.
        FenCase {"4k4/9/9/9/9/9/9/9/9/4K4?* b", "4k4/9/9/9/9/9/9/9/9/4K4 b"},
        // A third rook has no number left: it is dropped.
        FenCase {"4k4/9/9/9/9/9/9/9/9/RRR1K4 w", "4k4/9/9/9/9/9/9/9/9/RR2K4 w"},
        // Fewer than ten ranks leave the rest empty.
        FenCase {"4k4 b", "4k4/9/9/9/9/9/9/9/9/9 b"}));

TEST(Fen, TextWithoutSpaceIsRejectedAndPositionKept)
{
    TccPosition pos = PlayMoves(kStart, {"h2e2"});
    const std::string before = pos.GetFen();
    EXPECT_FALSE(pos.LoadFen("4k4/9/9/9/9/9/9/9/9/4K4"));
    EXPECT_FALSE(pos.LoadFen(""));
    EXPECT_EQ(pos.GetFen(), before);
    EXPECT_EQ(pos.LastIndex(), 1);
}

TEST(Fen, GetFenAtReadsHistoryEntries)
{
    TccPosition pos = PlayMoves(kStart, {"h2e2", "h9g7"});
    EXPECT_EQ(pos.GetFenAt(0), kStart);
    EXPECT_EQ(pos.GetFenAt(1), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b");
    EXPECT_EQ(pos.GetFenAt(2), pos.GetFen());
}

struct CheckCase {
    const char* text;
    bool accepted;
    const char* after; // the text as the check leaves it (when accepted)
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.text;
}

class FenCheck : public ::testing::TestWithParam<CheckCase> { };

TEST_P(FenCheck, AcceptsOnlyWellFormedText)
{
    std::string text = GetParam().text;
    EXPECT_EQ(TccPosition::CheckFenText(text), GetParam().accepted) << GetParam().text;
    if (GetParam().accepted) {
        EXPECT_EQ(text, GetParam().after);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FenCheck,
    ::testing::Values(CheckCase {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", true,
                          "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
        CheckCase {"  \t4k4/9/9/9/9/9/9/9/9/4K4 b 12 30\r\n", true, "4k4/9/9/9/9/9/9/9/9/4K4 b"},
        CheckCase {"3geh1k1/9/9/9/9/9/9/9/9/4K4 r", true, "3geh1k1/9/9/9/9/9/9/9/9/4K4 r"},
        // The shortest board with both kings passes; a text under 21 characters never does.
        CheckCase {"k8/9/9/9/9/9/9/9/9/K8 w", true, "k8/9/9/9/9/9/9/9/9/K8 w"},
        CheckCase {"9/9/9/9/9/9/9/9/99 w", false, ""}, CheckCase {"4k4/9/9/9/9/9/9/9/9/4K4 x", false, ""},
        CheckCase {"4k4/9/9/9/9/9/9/9/9/4K4  w", false, ""}, CheckCase {"4k4/9/9/9/9/9/9/9/9/4K4w", false, ""},
        CheckCase {"4k4/9/9/9/9/9/9/9/9/4K4 ", false, ""}, CheckCase {"4k4/9/9/9/9/9/9/999/4K4 w", false, ""}, // 8 "/"
        CheckCase {"4k4/9/9/9/9/9/9/9/9/9/4K4 w", false, ""}, // 10 "/"
        CheckCase {"4k4/9/9/9/9/9/9/9/9/3XK4 w", false, ""}, // not a piece letter
        CheckCase {"4k4/9/9/9/9/9/9/9/9/40K4 w", false, ""}, // "0" is no count
        // Both kings, once each: the engine is sent nothing it cannot search.
        CheckCase {"9/9/9/9/9/9/9/9/9/9 w", false, ""}, CheckCase {"4k4/9/9/9/9/9/9/9/9/9 w", false, ""},
        CheckCase {"9/9/9/9/9/9/9/9/9/4K4 b", false, ""}, CheckCase {"4k4/9/9/9/9/9/9/9/9/3KK4 w", false, ""},
        CheckCase {"3kk4/9/9/9/9/9/9/9/9/4K4 w", false, ""}));

// Breaking an invariant is a programming error: the program stops naming it.
TEST(FenDeathTest, BrokenInvariantsStopNamingTheCondition)
{
    TccPosition pos;
    EXPECT_DEATH(pos.MakeMove(MakeMoveCode(0x02, 0xC7)), "OnBoard\\[SrcSq\\]");
    pos.Index = 5;
    EXPECT_DEATH(pos.SyncToIndex(), "Index >= 0 && Index < \\(int\\)m_MoveList.size\\(\\)");
}

} // namespace
