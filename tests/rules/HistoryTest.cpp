/*
 * Plays short move lists from the start position and checks the history that TccPosition keeps,
 * then the engine text it builds from that history. Entry 0 is the start and entry n holds the
 * board after move n, so Index selects a moment in the game. Index is a plain field: assigning it
 * leaves the board alone, and SyncToIndex then loads the board and side of that entry.
 */
#include "TestPositions.h"

#include "rules/Gbk.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";
// Board part only, because the engine text puts its own side letter and counters after it.
constexpr const char* kStartBoard = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";

TEST(History, RecordMoveFillsTheEntry)
{
    TccPosition pos;
    const int move = MoveOf("h2e2");
    EXPECT_FALSE(pos.RecordMove(move));
    EXPECT_EQ(pos.m_Side, 0) << "the caller flips the side";
    pos.m_Side = 1;
    ASSERT_EQ(pos.LastIndex(), 1);
    const THistoryMove& e = pos.m_MoveList[1];
    EXPECT_EQ(e.SrcSq, 0xAA);
    EXPECT_EQ(e.DstSq, 0xA7);
    EXPECT_EQ(e.Captured, 0u);
    EXPECT_EQ(e.IccsText, "h2e2");
    EXPECT_EQ(GbkToUtf8(e.ChineseText), "炮二平五");
    // The entry stores the side to move after the move, so red's move leaves 1 here even though
    // RecordMove did not touch m_Side.
    EXPECT_EQ(e.Side, 1);
    EXPECT_EQ(e.Squares, pos.m_Squares);
    EXPECT_EQ(e.Pieces, pos.m_Pieces);
    EXPECT_EQ(pos.Index, 1);
}

TEST(History, CaptureIsKeptInTheEntry)
{
    TccPosition pos = PlayMoves(kStart, {"h2h9"});
    EXPECT_EQ(pos.m_MoveList[1].Captured, 37u + 1u); // black's second knight stands on h9
    EXPECT_EQ(GbkToUtf8(pos.m_MoveList[1].ChineseText), "炮二进七");
    EXPECT_EQ(ConsistencyFault(pos), "");
}

TEST(History, RecordMoveAfterGoingBackDropsTheRest)
{
    TccPosition pos = PlayMoves(kStart, {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b0c2", "a9b9", "a0b0"});
    ASSERT_EQ(pos.LastIndex(), 9);
    pos.Index = 3;
    pos.SyncToIndex();
    EXPECT_EQ(pos.m_Side, 1);
    // Black answers entry 3 with a different move, so the old entries 4 to 9 give way to a single
    // new entry 4.
    EXPECT_TRUE(pos.AppendMove(MoveOf("b9c7")));
    EXPECT_EQ(pos.LastIndex(), 4);
    EXPECT_EQ(pos.Index, 4);
    EXPECT_EQ(pos.m_MoveList[4].IccsText, "b9c7");
    EXPECT_EQ(pos.m_MoveList[3].IccsText, "h0g2");
}

TEST(History, SyncToIndexRestoresBoardSideAndWords)
{
    TccPosition pos = PlayMoves(kStart, {"h2e2", "h9g7", "e2e6"});
    pos.Index = 1;
    pos.SyncToIndex();
    EXPECT_EQ(pos.GetFen(), pos.GetFenAt(1));
    EXPECT_EQ(ConsistencyFault(pos), "");
    EXPECT_TRUE(pos.IsLegalMove(0x3A, 0x59)); // h9g7 possible again
    // Going back keeps the later entries, so the capture on e6 can be restored by going forward
    // again.
    pos.Index = 3;
    pos.SyncToIndex();
    EXPECT_EQ(pos.GetFen(), pos.GetFenAt(3));
    EXPECT_EQ(ConsistencyFault(pos), "");
}

TEST(History, RemoveAndCut)
{
    TccPosition pos = PlayMoves(kStart, {"h2e2", "h9g7", "h0g2"});
    int src = 0, dst = 0;
    pos.LastMove(src, dst);
    EXPECT_EQ(TccPosition::MoveToIccs(MakeMoveCode(src, dst)), "h0g2");
    pos.RemoveLastEntry();
    EXPECT_EQ(pos.LastIndex(), 2);
    // The argument is the first entry to go: cutting at 1 leaves just the start entry.
    pos.CutHistory(1);
    EXPECT_EQ(pos.LastIndex(), 0);
}

TEST(History, CopyTakesEverything)
{
    TccPosition pos = PlayMoves(kStart, {"h2e2", "h9g7"});
    pos.Event = "x";
    pos.Result = "1-0";
    TccPosition copy = pos;
    EXPECT_EQ(copy.GetFen(), pos.GetFen());
    EXPECT_EQ(copy.LastIndex(), 2);
    EXPECT_EQ(copy.Event, "x");
    EXPECT_EQ(copy.Result, "1-0");
    copy.RecordMove(MoveOf("h0g2"));
    EXPECT_EQ(pos.LastIndex(), 2) << "the copy is independent";
    pos.ResetTags();
    EXPECT_EQ(pos.Event, "");
    EXPECT_EQ(pos.Result, "*");
}

TEST(EngineFen, FreshPositionHasNoMoves)
{
    TccPosition pos;
    EXPECT_EQ(pos.GetEngineFen(), std::string("fen ") + kStartBoard + " w - - 0 1");
    ASSERT_TRUE(pos.LoadFen("4k4/9/9/9/9/9/9/9/9/4K4 b"));
    EXPECT_EQ(pos.GetEngineFen(), "fen 4k4/9/9/9/9/9/9/9/9/4K4 b - - 0 1");
}

TEST(EngineFen, QuietMovesFollowTheStart)
{
    TccPosition pos = PlayMoves(kStart, {"h2e2", "h9g7"});
    EXPECT_EQ(pos.GetEngineFen(), std::string("fen ") + kStartBoard + " w - - 0 1 moves h2e2 h9g7");
}

TEST(EngineFen, StartsAfterTheLastCapture)
{
    // Entry 5 captures (the cannon takes the central pawn), then two quiet moves.
    TccPosition pos = PlayMoves(kStart, {"h2e2", "h9g7", "h0g2", "i9h9", "e2e6", "b9c7", "i0h0"});
    ASSERT_NE(pos.m_MoveList[5].Captured, 0u);
    ASSERT_EQ(pos.Index, 7);
    const std::string fen5 = pos.GetFenAt(5);
    const std::string board5 = fen5.substr(0, fen5.find(' '));
    // Red's capture is its third move, so the move number is still 3 with black to move, and the
    // count of quiet moves restarts at 0.
    EXPECT_EQ(pos.GetEngineFen(), "fen " + board5 + " b - - 0 3 moves b9c7 i0h0");
    // It reads from Index, not from the end of the history.
    pos.Index = 6;
    EXPECT_EQ(pos.GetEngineFen(), "fen " + board5 + " b - - 0 3 moves b9c7");
    pos.Index = 5;
    // With no move after the capture, the word "moves" is left out as well.
    EXPECT_EQ(pos.GetEngineFen(), "fen " + board5 + " b - - 0 3");
}

TEST(EngineFen, AfterMoveMatchesRecordingIt)
{
    for (const auto& moves : std::vector<std::vector<std::string>> {{}, {"h2e2"}, {"h2e2", "h9g7"}}) {
        for (const char* next : {"h0g2", "b2b9", "e3e4"}) {
            TccPosition pos = PlayMoves(kStart, moves);
            // The candidate moves are all red's, so the list that ends after h2e2 is skipped.
            if (pos.m_Side == 1)
                continue;
            const int m = MoveOf(next);
            const std::string before = pos.GetFen();
            const std::string predicted = pos.GetEngineFenAfter(SrcOf(m), DstOf(m));
            // The prediction must leave board and history as they were; b2b9 tests this with a
            // capture, which also shifts the start of the text.
            EXPECT_EQ(pos.GetFen(), before);
            EXPECT_EQ(ConsistencyFault(pos), "");
            EXPECT_EQ(pos.LastIndex(), static_cast<int>(moves.size()));
            pos.AppendMove(m);
            EXPECT_EQ(predicted, pos.GetEngineFen()) << next;
        }
    }
}

TEST(EngineFen, AfterMoveFromAnEarlierIndexIgnoresLaterEntries)
{
    TccPosition pos = PlayMoves(kStart, {"h2e2", "h9g7", "h0g2"});
    pos.Index = 1;
    pos.SyncToIndex();
    // Black's rook move i9i7 follows h2e2 directly; h9g7 and h0g2 are still in the history but lie
    // beyond Index.
    EXPECT_EQ(pos.GetEngineFenAfter(0x3B, 0x5B), std::string("fen ") + kStartBoard + " w - - 0 1 moves h2e2 i9i7");
}

} // namespace
