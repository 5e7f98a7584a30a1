#include "Search.h"
#include "TestPositions.h"

#include "rules/ccMoveGen.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

namespace {

struct TRun {
    TSearchResult Result;
    std::vector<TSearchInfo> Infos;
};

TRun SearchFen(const std::string& fen, const TSearchLimits& limits)
{
    TccPosition pos;
    EXPECT_TRUE(pos.LoadFen(fen)) << fen;
    TEngineBoard board;
    board.SetPosition(pos);
    TSearch search(1 << 16);
    TRun run;
    search.OnInfo = [&run](const TSearchInfo& info) { run.Infos.push_back(info); };
    search.Prepare();
    run.Result = search.Run(board, limits);
    return run;
}

TSearchLimits Depth(int d)
{
    TSearchLimits l;
    l.Depth = d;
    return l;
}

// True when the side to move can force mate within the given number of its own moves.
bool ForcesMate(TccPosition& pos, int moves)
{
    if (moves <= 0)
        return false;
    const int side = pos.m_Side;
    for (int m : GenerateLegalMoves(pos)) {
        const unsigned c = pos.MakeMove(m);
        pos.m_Side = 1 - side;
        bool mates = true;
        const std::vector<int> replies = GenerateLegalMoves(pos);
        for (int r : replies) {
            const unsigned rc = pos.MakeMove(r);
            pos.m_Side = side;
            mates = ForcesMate(pos, moves - 1);
            pos.m_Side = 1 - side;
            pos.UnmakeMove(r, rc);
            if (!mates)
                break;
        }
        pos.m_Side = side;
        pos.UnmakeMove(m, c);
        if (mates)
            return true;
    }
    return false;
}

TEST(Search, FindsMateInOne)
{
    for (const char* fen : {"3k5/2R6/7R1/9/9/9/9/9/9/4K4 w", "5k3/r8/9/9/9/9/9/9/1r7/4K4 b"}) {
        const TRun run = SearchFen(fen, Depth(2));
        ASSERT_NE(run.Result.BestMove, 0) << fen;
        TccPosition pos;
        pos.LoadFen(fen);
        ASSERT_TRUE(pos.IsLegalMove(SrcOf(run.Result.BestMove), DstOf(run.Result.BestMove)));
        pos.AppendMove(run.Result.BestMove);
        EXPECT_TRUE(pos.IsMated()) << fen << " " << TccPosition::MoveToIccs(run.Result.BestMove);
        ASSERT_FALSE(run.Infos.empty());
        EXPECT_TRUE(run.Infos.back().Score.IsMate) << fen;
        EXPECT_EQ(run.Infos.back().Score.Value, 1) << fen;
    }
}

TEST(Search, FindsMateInTwo)
{
    // The rook on a1 shuts the king in on rank 9; the other rook mates there.
    const char* fen = "4k4/9/9/9/9/9/9/9/R8/R2K5 w";
    TccPosition pos;
    pos.LoadFen(fen);
    ASSERT_FALSE(ForcesMate(pos, 1));
    ASSERT_TRUE(ForcesMate(pos, 2));
    const TRun run = SearchFen(fen, Depth(4));
    ASSERT_NE(run.Result.BestMove, 0);
    pos.AppendMove(run.Result.BestMove);
    // Whatever black answers, red mates next move.
    for (int reply : GenerateLegalMoves(pos)) {
        TccPosition after = pos;
        after.AppendMove(reply);
        EXPECT_TRUE(ForcesMate(after, 1)) << TccPosition::MoveToIccs(reply);
    }
    ASSERT_FALSE(run.Infos.empty());
    EXPECT_TRUE(run.Infos.back().Score.IsMate);
    EXPECT_EQ(run.Infos.back().Score.Value, 2);
}

TEST(Search, SeesBeingMated)
{
    // Black to move cannot stop the mate: its score is "mate -1".
    const TRun run = SearchFen("3k5/2R6/9/p8/9/9/9/9/9/4K2R1 b", Depth(3));
    ASSERT_NE(run.Result.BestMove, 0);
    ASSERT_FALSE(run.Infos.empty());
    EXPECT_TRUE(run.Infos.back().Score.IsMate);
    EXPECT_LT(run.Infos.back().Score.Value, 0);
}

TEST(Search, NoLegalMoveGivesNoMove)
{
    for (const char* fen : {"3k5/2R6/3R5/9/9/9/9/9/9/4K4 b", "3k5/9/3PR4/9/9/9/9/9/9/5K3 b"}) {
        const TRun run = SearchFen(fen, Depth(3));
        EXPECT_EQ(run.Result.BestMove, 0) << fen;
        EXPECT_EQ(run.Result.PonderMove, 0) << fen;
    }
}

TEST(Search, TakesAFreeRook)
{
    const TRun run = SearchFen("5k3/9/9/9/4r4/9/9/4R4/9/3K5 w", Depth(3));
    EXPECT_EQ(TccPosition::MoveToIccs(run.Result.BestMove), "e2e5");
}

TEST(Search, ReportsEveryIterationWithALegalLineThatStartsWithTheAnswer)
{
    const TRun run = SearchFen(TccPosition::StartFen, Depth(4));
    ASSERT_EQ(run.Infos.size(), 4u);
    uint64_t nodes = 0;
    for (size_t i = 0; i < run.Infos.size(); ++i) {
        const TSearchInfo& info = run.Infos[i];
        EXPECT_EQ(info.Depth, static_cast<int>(i) + 1);
        EXPECT_EQ(info.Bound, TScoreBound::Exact);
        EXPECT_FALSE(info.Score.IsMate);
        EXPECT_GT(info.Nodes, nodes) << "nodes count from the start of the search";
        nodes = info.Nodes;
        ASSERT_FALSE(info.Pv.empty()) << "depth " << info.Depth;
        TccPosition pos;
        for (int m : info.Pv) {
            ASSERT_TRUE(pos.IsLegalMove(SrcOf(m), DstOf(m))) << "depth " << info.Depth;
            pos.AppendMove(m);
        }
    }
    const std::vector<int>& pv = run.Infos.back().Pv;
    ASSERT_GE(pv.size(), 2u);
    EXPECT_EQ(run.Result.BestMove, pv[0]);
    EXPECT_EQ(run.Result.PonderMove, pv[1]);
}

TEST(Search, MovesAreLegalInManyPositions)
{
    for (const std::string& fen : RandomGameFens(60, 31, 120)) {
        const TRun run = SearchFen(fen, Depth(3));
        TccPosition pos;
        pos.LoadFen(fen);
        if (run.Result.BestMove == 0) {
            EXPECT_TRUE(pos.IsMated()) << fen;
            continue;
        }
        ASSERT_TRUE(pos.IsLegalMove(SrcOf(run.Result.BestMove), DstOf(run.Result.BestMove))) << fen;
        if (run.Result.PonderMove) {
            pos.AppendMove(run.Result.BestMove);
            EXPECT_TRUE(pos.IsLegalMove(SrcOf(run.Result.PonderMove), DstOf(run.Result.PonderMove))) << fen;
        }
    }
}

TEST(Search, InfiniteRunsUntilStopped)
{
    TccPosition pos;
    TEngineBoard board;
    board.SetPosition(pos);
    TSearch search(1 << 16);
    TSearchLimits limits;
    limits.Infinite = true;
    limits.Depth = 2; // a depth limit does not end an infinite search
    search.Prepare();
    auto done = std::async(std::launch::async, [&] { return search.Run(board, limits); });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    search.Stop();
    const TSearchResult result = done.get();
    EXPECT_TRUE(pos.IsLegalMove(SrcOf(result.BestMove), DstOf(result.BestMove)));
    EXPECT_EQ(board.Pos.GetFen(), pos.GetFen()) << "the board is left as it was";
}

TEST(Search, PonderWaitsForPonderHitThenKeepsItsLimits)
{
    TccPosition pos;
    TEngineBoard board;
    board.SetPosition(pos);
    TSearch search(1 << 16);
    TSearchLimits limits;
    limits.Ponder = true;
    limits.Depth = 2;
    search.Prepare();
    auto done = std::async(std::launch::async, [&] { return search.Run(board, limits); });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "a ponder search never answers by itself";
    search.PonderHit();
    // Depth 2 was passed long ago: the answer follows at once.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(done.get().BestMove, 0);
}

TEST(Search, StopBeforeTheFirstIterationStillGivesALegalMove)
{
    TccPosition pos;
    TEngineBoard board;
    board.SetPosition(pos);
    TSearch search(1 << 16);
    TSearchLimits limits;
    limits.Infinite = true;
    search.Prepare();
    search.Stop();
    const TSearchResult result = search.Run(board, limits);
    EXPECT_TRUE(pos.IsLegalMove(SrcOf(result.BestMove), DstOf(result.BestMove)));
}

TEST(Search, MoveTimeIsKept)
{
    TSearchLimits limits;
    limits.MoveTimeMs = 200;
    const auto start = std::chrono::steady_clock::now();
    const TRun run = SearchFen(TccPosition::StartFen, limits);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_NE(run.Result.BestMove, 0);
    EXPECT_LT(ms.count(), 2000) << "a 200 ms search must not run on";
}

TEST(Search, ClockTimeLeavesTimeOnTheClock)
{
    // With 3 seconds left and no increment the search uses a small part of it.
    TSearchLimits limits;
    limits.WTimeMs = 3000;
    limits.BTimeMs = 3000;
    const auto start = std::chrono::steady_clock::now();
    const TRun run = SearchFen(TccPosition::StartFen, limits);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_NE(run.Result.BestMove, 0);
    EXPECT_LT(ms.count(), 1500);
}

} // namespace
