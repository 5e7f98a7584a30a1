#include "Search.h"
#include "TestPositions.h"

#include "rules/ccMoveGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

namespace {

struct TRun {
    TSearchResult Result;
    std::vector<TSearchInfo> Infos;
    uint64_t Nodes = 0;
};

// Searches a fresh position with a fresh search; setup may change the search first.
TRun SearchFen(const std::string& fen, const TSearchLimits& limits, const std::function<void(TSearch&)>& setup = {})
{
    TccPosition pos;
    EXPECT_TRUE(pos.LoadFen(fen)) << fen;
    TEngineBoard board;
    board.SetPosition(pos);
    TSearch search(1 << 16);
    TRun run;
    search.OnInfo = [&run](const TSearchInfo& info) { run.Infos.push_back(info); };
    if (setup)
        setup(search);
    search.Prepare();
    run.Result = search.Run(board, limits);
    run.Nodes = search.Nodes();
    return run;
}

// A clock that moves one millisecond per nodesPerMs nodes searched: time limits
// become limits on the search's own work, the same on every machine.
void UseNodeClock(TSearch& search, uint64_t nodesPerMs = 1000)
{
    search.Now = [&search, nodesPerMs] { return static_cast<int64_t>(search.Nodes() / nodesPerMs); };
}

// Runs the search on a thread of its own, so that a search that never ends fails
// the test (after a generous 30 s, then stopped) instead of hanging it.
TSearchResult RunGuarded(TSearch& search, TEngineBoard& board, const TSearchLimits& limits)
{
    auto done = std::async(std::launch::async, [&] { return search.Run(board, limits); });
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the search did not end";
        search.Stop();
    }
    return done.get();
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
    // Four plies hold the mate; the pruning far ahead of beta may need a fifth to see it.
    const TRun run = SearchFen(fen, Depth(5));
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

TEST(Search, TheAnswerIsTheLineOfTheLastReportWhereverTimeRunsOut)
{
    // Time runs out at many different points of an iteration; whatever the search
    // answers must be the line it reported last.
    const std::vector<std::string> fens = RandomGameFens(12, 5, 60);
    for (const std::string& fen : fens)
        for (int64_t ms : {3, 17, 40, 90}) {
            TSearchLimits limits;
            limits.MoveTimeMs = ms;
            const TRun run = SearchFen(fen, limits, [](TSearch& s) { UseNodeClock(s, 500); });
            if (run.Result.BestMove == 0)
                continue;
            // A failed-low report has no line; the one before it counts.
            auto last = std::find_if(
                run.Infos.rbegin(), run.Infos.rend(), [](const TSearchInfo& info) { return !info.Pv.empty(); });
            ASSERT_NE(last, run.Infos.rend()) << fen << " at " << ms;
            const std::vector<int>& pv = last->Pv;
            EXPECT_EQ(run.Result.BestMove, pv[0]) << fen << " at " << ms;
            EXPECT_EQ(run.Result.PonderMove, pv.size() >= 2 ? pv[1] : 0) << fen << " at " << ms;
        }
}

TEST(Search, APerpetualCheckThatWouldLoseIsNotPlayed)
{
    // Red, two rooks down, has checked with every move; checking again on a9 would
    // repeat the position and lose by the rules, so any other move is better.
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("5k3/9/R8/9/7rr/9/9/9/9/3K5 w"));
    TEngineBoard board;
    board.SetPosition(pos);
    for (const char* m : {"a7a9", "f9f8", "a9a8", "f8f9"})
        board.RecordPlayed(MoveOf(m));
    TSearch search(1 << 16);
    TSearchInfo last;
    search.OnInfo = [&last](const TSearchInfo& info) { last = info; };
    search.Prepare();
    const TSearchResult result = search.Run(board, Depth(6));
    EXPECT_NE(TccPosition::MoveToIccs(result.BestMove), "a8a9");
    EXPECT_FALSE(last.Score.IsMate && last.Score.Value < 0) << "other moves do not lose by force";

    // Without that history the same check is only a check, and the best move there.
    TEngineBoard fresh;
    TccPosition later;
    ASSERT_TRUE(later.LoadFen("5k3/R8/9/9/7rr/9/9/9/9/3K5 w"));
    fresh.SetPosition(later);
    search.Clear();
    search.Prepare();
    EXPECT_EQ(TccPosition::MoveToIccs(search.Run(fresh, Depth(6)).BestMove), "a8a9");
}

TEST(Search, TheTableTakesItsSizeInPowersOfTwo)
{
    TSearch search(1000);
    EXPECT_EQ(search.TableEntries(), 512u);
    ASSERT_TRUE(search.Resize(size_t(1) << 16));
    EXPECT_EQ(search.TableEntries(), size_t(1) << 16);
    ASSERT_TRUE(search.Resize((size_t(1) << 16) + 5));
    EXPECT_EQ(search.TableEntries(), size_t(1) << 16);
    EXPECT_FALSE(search.Resize(size_t(1) << 62)) << "more than any machine has";
    EXPECT_EQ(search.TableEntries(), size_t(1) << 16) << "kept as it was";
    const TRun run = SearchFen(TccPosition::StartFen, Depth(5), [](TSearch& s) { s.Resize(64); });
    EXPECT_NE(run.Result.BestMove, 0) << "a tiny table still searches";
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

TEST(Search, InfiniteGoesPastItsDepthUntilStopped)
{
    TccPosition pos;
    TEngineBoard board;
    board.SetPosition(pos);
    TSearch search(1 << 16);
    std::vector<int> depths;
    search.OnInfo = [&](const TSearchInfo& info) {
        depths.push_back(info.Depth);
        if (info.Depth == 5 && info.Bound == TScoreBound::Exact)
            search.Stop();
    };
    TSearchLimits limits;
    limits.Infinite = true;
    limits.Depth = 2; // a depth limit does not end an infinite search
    search.Prepare();
    const TSearchResult result = RunGuarded(search, board, limits);
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(depths.back(), 5) << "past depth 2, and no iteration finished after Stop";
    EXPECT_TRUE(pos.IsLegalMove(SrcOf(result.BestMove), DstOf(result.BestMove)));
    EXPECT_EQ(board.Pos.GetFen(), pos.GetFen()) << "the board is left as it was";
}

TEST(Search, PonderGoesOnUntilPonderHitThenKeepsItsLimits)
{
    TccPosition pos;
    TEngineBoard board;
    board.SetPosition(pos);
    TSearch search(1 << 16);
    std::vector<int> depths;
    search.OnInfo = [&](const TSearchInfo& info) {
        depths.push_back(info.Depth);
        if (info.Depth == 4 && info.Bound == TScoreBound::Exact)
            search.PonderHit();
    };
    TSearchLimits limits;
    limits.Ponder = true;
    limits.Depth = 2;
    search.Prepare();
    const TSearchResult result = RunGuarded(search, board, limits);
    // Pondering ignored depth 2; after the ponder hit it counts again, so the
    // iteration under way is the last.
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(depths.back(), 4);
    EXPECT_TRUE(pos.IsLegalMove(SrcOf(result.BestMove), DstOf(result.BestMove)));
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

TEST(Search, MoveTimeIsUsedAndKept)
{
    TSearchLimits limits;
    limits.MoveTimeMs = 200;
    const TRun run = SearchFen(TccPosition::StartFen, limits, [](TSearch& s) { UseNodeClock(s); });
    EXPECT_NE(run.Result.BestMove, 0);
    const uint64_t ms = run.Nodes / 1000;
    EXPECT_GE(ms, 200u * 8 / 10) << "most of the move time is used";
    EXPECT_LE(ms, 200u) << "a 200 ms search must not run on";
}

TEST(Search, ClockTimeComesFromTheSideToMoveAndLeavesMostOfIt)
{
    // Times in ms, increments in seconds. The last column is a tenth of the
    // mover's clock, the most a move may take when there is no increment; the
    // limits are looked at every 1024 nodes, about one tick of this clock, so
    // the test allows two more.
    const struct {
        const char* Fen;
        int64_t WTime, BTime, WInc, BInc, MaxMs;
    } cases[] = {
        {TccPosition::StartFen, 3000, 3000, 0, 0, 300},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", 720000, 500, 60, 0, 50},
        {TccPosition::StartFen, 500, 720000, 0, 60, 50},
    };
    for (const auto& c : cases) {
        TSearchLimits limits;
        limits.WTimeMs = c.WTime;
        limits.BTimeMs = c.BTime;
        limits.WIncSec = c.WInc;
        limits.BIncSec = c.BInc;
        const TRun run = SearchFen(c.Fen, limits, [](TSearch& s) { UseNodeClock(s); });
        EXPECT_NE(run.Result.BestMove, 0) << c.Fen;
        EXPECT_NE(run.Result.PonderMove, 0) << c.Fen;
        const uint64_t ms = run.Nodes / 1000;
        EXPECT_GT(ms, 0u) << c.Fen;
        EXPECT_LE(ms, static_cast<uint64_t>(c.MaxMs) + 2) << c.Fen;
    }
}

TEST(Search, CurrentMoveReportsBeginAfterASecondAtMostFourASecond)
{
    std::vector<int64_t> at;
    std::vector<TCurrentMove> reports;
    TSearchLimits limits;
    limits.MoveTimeMs = 3000;
    const TRun run = SearchFen(TccPosition::StartFen, limits, [&](TSearch& s) {
        UseNodeClock(s, 250);
        s.OnCurrentMove = [&](const TCurrentMove& current) {
            at.push_back(s.Now());
            reports.push_back(current);
        };
    });
    ASSERT_FALSE(at.empty());
    EXPECT_GT(at.front(), 1000);
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], 250) << "report " << i;
    TccPosition pos;
    for (const TCurrentMove& r : reports) {
        EXPECT_EQ(r.Total, 44);
        EXPECT_GE(r.Number, 1);
        EXPECT_LE(r.Number, r.Total);
        EXPECT_TRUE(pos.IsLegalMove(SrcOf(r.Move), DstOf(r.Move)));
    }
}

TEST(Search, AFailedWindowIsReportedAsABoundAndTheDepthSearchedAgain)
{
    // A middlegame where depth 5 falls below the window that depth 4 set.
    const TccPosition pos = PlayMoves(TccPosition::StartFen,
        {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "h0h6", "h7h8", "b2b4", "g6g5", "b4c4", "c7e8", "e2e6", "g7e6",
            "h6e6", "b7e7", "g0e2", "h8h1", "e6c6", "h9h2", "a0a1", "h2g2", "a1h1", "g2g3", "b0c2", "g3i3", "h1d1"});
    const TRun run = SearchFen(pos.GetFen(), Depth(7));
    int bounds = 0;
    for (size_t i = 0; i < run.Infos.size(); ++i) {
        if (run.Infos[i].Bound == TScoreBound::Exact)
            continue;
        ++bounds;
        ASSERT_LT(i + 1, run.Infos.size());
        EXPECT_EQ(run.Infos[i + 1].Depth, run.Infos[i].Depth) << "the same depth follows a bound";
    }
    EXPECT_GT(bounds, 0);
    ASSERT_FALSE(run.Infos.empty());
    EXPECT_EQ(run.Infos.back().Bound, TScoreBound::Exact);
}

// Scores in one order: a mate for the side to move above every centipawn
// score, the sooner the higher; being mated below every one, the later the higher.
int Rank(const TSearchScore& score)
{
    if (!score.IsMate)
        return score.Value;
    return score.Value > 0 ? 1000000 - score.Value : -1000000 - score.Value;
}

// The exact reports of each depth, in the order they came (failed windows left out).
std::vector<std::vector<TSearchInfo>> ExactByDepth(const std::vector<TSearchInfo>& infos)
{
    std::vector<std::vector<TSearchInfo>> depths;
    for (const TSearchInfo& info : infos) {
        if (info.Bound != TScoreBound::Exact)
            continue;
        if (depths.empty() || depths.back().front().Depth != info.Depth)
            depths.emplace_back();
        depths.back().push_back(info);
    }
    return depths;
}

// The moves of the texts.
std::vector<int> MovesOf(const std::vector<std::string>& texts)
{
    std::vector<int> moves;
    for (const std::string& t : texts)
        moves.push_back(MoveOf(t));
    return moves;
}

bool Contains(const std::vector<int>& moves, int move)
{
    return std::find(moves.begin(), moves.end(), move) != moves.end();
}

// A rook on e5 that red's rook takes for nothing: the move no search misses.
constexpr const char* kFreeRookFen = "5k3/9/9/9/4r4/9/9/4R4/9/3K5 w";

TEST(Search, SearchMovesChooseAmongTheMovesGiven)
{
    const struct {
        std::vector<std::string> Given;
        std::vector<std::string> Chosen; // the moves the answer and every line begin with
    } cases[] = {
        {{"e2e3", "e2e1", "d0d1"}, {"e2e3", "e2e1", "d0d1"}}, {{"d0d1"}, {"d0d1"}}, {{"e2e5", "d0d1"}, {"e2e5"}},
        {{"d0d1", "a0a1", "e2e6"}, {"d0d1"}}, // an empty point, a rook jumping a piece: not legal
        {{"a0a1", "e2e6", "e5e4"}, {"e2e5"}}, // none legal (black's move among them): every move
    };
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen(kFreeRookFen));
    ASSERT_EQ(TccPosition::MoveToIccs(SearchFen(kFreeRookFen, Depth(3)).Result.BestMove), "e2e5");
    for (const auto& c : cases) {
        TSearchLimits limits = Depth(3);
        limits.SearchMoves = MovesOf(c.Given);
        const TRun run = SearchFen(kFreeRookFen, limits);
        const std::vector<int> chosen = MovesOf(c.Chosen);
        const std::string given = ::testing::PrintToString(c.Given);
        EXPECT_TRUE(Contains(chosen, run.Result.BestMove))
            << given << " -> " << TccPosition::MoveToIccs(run.Result.BestMove);
        EXPECT_TRUE(pos.IsLegalMove(SrcOf(run.Result.BestMove), DstOf(run.Result.BestMove))) << given;
        ASSERT_EQ(run.Infos.size(), 3u) << given;
        for (const TSearchInfo& info : run.Infos) {
            ASSERT_FALSE(info.Pv.empty()) << given;
            EXPECT_TRUE(Contains(chosen, info.Pv.front())) << given << " depth " << info.Depth;
        }
    }
}

TEST(Search, SeveralLinesAtEveryDepthWithDistinctFirstMovesBestFirst)
{
    const std::string middlegame = PlayMoves(TccPosition::StartFen,
        {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "h0h6", "h7h8", "b2b4", "g6g5", "b4c4", "c7e8", "e2e6", "g7e6",
            "h6e6", "b7e7", "g0e2", "h8h1", "e6c6", "h9h2", "a0a1", "h2g2", "a1h1", "g2g3", "b0c2", "g3i3", "h1d1"})
                                       .GetFen();
    const struct {
        std::string Fen;
        int Lines, Depth;
    } cases[] = {
        {TccPosition::StartFen, 3, 6},
        {middlegame, 3, 7},
        {middlegame, 5, 5},
        {kFreeRookFen, 2, 5},
    };
    for (const auto& c : cases) {
        TSearchLimits limits = Depth(c.Depth);
        limits.MultiPv = c.Lines;
        const TRun run = SearchFen(c.Fen, limits);
        const auto depths = ExactByDepth(run.Infos);
        ASSERT_EQ(depths.size(), static_cast<size_t>(c.Depth)) << c.Fen;
        for (size_t d = 0; d < depths.size(); ++d) {
            const std::vector<TSearchInfo>& lines = depths[d];
            ASSERT_EQ(lines.size(), static_cast<size_t>(c.Lines)) << c.Fen << " depth " << d + 1;
            std::vector<int> firsts;
            for (size_t k = 0; k < lines.size(); ++k) {
                EXPECT_EQ(lines[k].Depth, static_cast<int>(d) + 1) << c.Fen;
                EXPECT_EQ(lines[k].MultiPv, static_cast<int>(k) + 1) << c.Fen << " depth " << d + 1;
                ASSERT_FALSE(lines[k].Pv.empty()) << c.Fen << " depth " << d + 1 << " line " << k + 1;
                EXPECT_FALSE(Contains(firsts, lines[k].Pv.front())) << c.Fen << " depth " << d + 1 << " line " << k + 1;
                firsts.push_back(lines[k].Pv.front());
                TccPosition pos;
                pos.LoadFen(c.Fen);
                for (int m : lines[k].Pv) {
                    ASSERT_TRUE(pos.IsLegalMove(SrcOf(m), DstOf(m))) << c.Fen << " line " << k + 1;
                    pos.AppendMove(m);
                }
                if (k > 0) {
                    EXPECT_GE(Rank(lines[k - 1].Score), Rank(lines[k].Score))
                        << c.Fen << " depth " << d + 1 << " line " << k + 1;
                }
            }
        }
        const TSearchInfo& best = depths.back().front();
        EXPECT_EQ(run.Result.BestMove, best.Pv[0]) << c.Fen;
        EXPECT_EQ(run.Result.PonderMove, best.Pv.size() >= 2 ? best.Pv[1] : 0) << c.Fen;
        for (const TSearchInfo& info : run.Infos)
            EXPECT_GE(info.MultiPv, 1) << c.Fen << " depth " << info.Depth << ": every report names its line";
    }
}

TEST(Search, LinesAreAsManyAsTheRootMovesAllow)
{
    // Only the red king moves in the first position; the searchmoves narrow the second.
    const struct {
        const char* Fen;
        int Lines;
        std::vector<std::string> SearchMoves;
    } cases[] = {
        {"3k5/9/9/9/9/9/9/9/9/4K4 w", 10, {}},
        {"3k5/9/9/9/9/9/9/9/9/4K4 w", 3, {}},
        {kFreeRookFen, 5, {"e2e3", "e2e1", "d0d1"}},
        {kFreeRookFen, 2, {"e2e3", "e2e1", "d0d1"}},
        {kFreeRookFen, 4, {"e2e3", "e2e6", "e2e5"}},
    };
    for (const auto& c : cases) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(c.Fen));
        std::vector<int> allowed;
        for (int m : GenerateLegalMoves(pos))
            if (c.SearchMoves.empty() || Contains(MovesOf(c.SearchMoves), m))
                allowed.push_back(m);
        const size_t expected = std::min<size_t>(allowed.size(), static_cast<size_t>(c.Lines));
        ASSERT_GE(expected, 2u) << c.Fen;
        TSearchLimits limits = Depth(4);
        limits.MultiPv = c.Lines;
        limits.SearchMoves = MovesOf(c.SearchMoves);
        const TRun run = SearchFen(c.Fen, limits);
        const auto depths = ExactByDepth(run.Infos);
        ASSERT_EQ(depths.size(), 4u) << c.Fen;
        for (const auto& lines : depths) {
            ASSERT_EQ(lines.size(), expected) << c.Fen << " " << c.Lines << " depth " << lines.front().Depth;
            std::vector<int> firsts;
            for (const TSearchInfo& info : lines) {
                ASSERT_FALSE(info.Pv.empty());
                EXPECT_TRUE(Contains(allowed, info.Pv.front())) << c.Fen;
                EXPECT_FALSE(Contains(firsts, info.Pv.front())) << c.Fen;
                firsts.push_back(info.Pv.front());
            }
        }
        EXPECT_EQ(run.Result.BestMove, depths.back().front().Pv.front()) << c.Fen;
    }
}

TEST(Search, OneLineReportsNoRank)
{
    for (const char* fen : {TccPosition::StartFen, kFreeRookFen}) {
        TSearchLimits limits = Depth(5);
        limits.MultiPv = 1;
        const TRun run = SearchFen(fen, limits);
        ASSERT_FALSE(run.Infos.empty());
        for (const TSearchInfo& info : run.Infos)
            EXPECT_EQ(info.MultiPv, 0) << fen << " depth " << info.Depth;
        // The only line of each depth is its one exact report.
        for (const auto& lines : ExactByDepth(run.Infos))
            EXPECT_EQ(lines.size(), 1u) << fen << " depth " << lines.front().Depth;
    }
}

TEST(Search, WithSeveralLinesTheAnswerIsTheBestLineReportedWhereverTimeRunsOut)
{
    // Time runs out at many points of an iteration, some of them after its first
    // line is done; the answer is the first line last reported, never the
    // unfinished search of a later one.
    int cutAfterTheFirstLine = 0;
    for (const std::string& fen : RandomGameFens(8, 7, 60))
        for (int64_t ms : {3, 17, 40, 90}) {
            TSearchLimits limits;
            limits.MoveTimeMs = ms;
            limits.MultiPv = 3;
            const TRun run = SearchFen(fen, limits, [](TSearch& s) { UseNodeClock(s, 500); });
            if (run.Result.BestMove == 0)
                continue;
            auto last = std::find_if(run.Infos.rbegin(), run.Infos.rend(),
                [](const TSearchInfo& info) { return info.MultiPv <= 1 && !info.Pv.empty(); });
            ASSERT_NE(last, run.Infos.rend()) << fen << " at " << ms;
            const std::vector<int>& pv = last->Pv;
            EXPECT_EQ(run.Result.BestMove, pv[0]) << fen << " at " << ms;
            EXPECT_EQ(run.Result.PonderMove, pv.size() >= 2 ? pv[1] : 0) << fen << " at " << ms;
            const auto depths = ExactByDepth(run.Infos);
            if (!depths.empty() && depths.back().size() < 3 && depths.back().front().MultiPv == 1)
                ++cutAfterTheFirstLine;
        }
    EXPECT_GT(cutAfterTheFirstLine, 0) << "no search ended between lines";
}

} // namespace
