#include "TestPositions.h"
#include "VantorProtocol.h"

#include "rules/ccMoveGen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>

namespace {

// A clock for the engine that moves one millisecond every fourth time the search
// reads it (about every thousand nodes, and at each root move): time limits become
// limits on the search's own work, the same on every machine.
class TTickingClock {
public:
    int64_t Read()
    {
        const int64_t now = m_Reads.fetch_add(1) / 4;
        m_Last.store(now);
        return now;
    }
    // What the next reading will be.
    int64_t Next() const { return m_Reads.load() / 4; }
    // The latest reading.
    int64_t Last() const { return m_Last.load(); }

private:
    std::atomic<int64_t> m_Reads {0};
    std::atomic<int64_t> m_Last {0};
};

// One line the engine said, with the engine clock's reading when it said it.
struct TLine {
    std::string Text;
    int64_t At = 0;
};

// Collects what the engine says, for tests on other threads to wait on.
class TLines {
public:
    void Add(const std::string& line, int64_t at)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.push_back(line);
        m_All.push_back({line, at});
        m_Changed.notify_all();
    }
    // The next line starting with prefix (earlier lines are dropped), or "" when
    // none came within ms (a guard against a hang, not a measure of speed).
    std::string WaitFor(const std::string& prefix, int ms = 30000)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            while (!m_Lines.empty()) {
                std::string line = m_Lines.front();
                m_Lines.pop_front();
                if (line.rfind(prefix, 0) == 0)
                    return line;
            }
            if (m_Changed.wait_until(lock, until) == std::cv_status::timeout && m_Lines.empty())
                return "";
        }
    }
    std::vector<TLine> All()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_All;
    }
    // True when any line so far, waited for or not, starts with prefix.
    bool Said(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const TLine& l : m_All)
            if (l.Text.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::string> m_Lines;
    std::vector<TLine> m_All;
};

// The number after " time " in an "info depth" line.
int64_t TimeOf(const std::string& line)
{
    const size_t at = line.find(" time ");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + 6));
}

// The text of every kind of search report, as the front end reads it.
TEST(ProtocolText, SearchReports)
{
    auto info = [](int depth, TSearchScore score, TScoreBound bound, int64_t ms, uint64_t nodes,
                    std::vector<std::string> pv, int multiPv = 0) {
        TSearchInfo i;
        i.Depth = depth;
        i.MultiPv = multiPv;
        i.Score = score;
        i.Bound = bound;
        i.TimeMs = ms;
        i.Nodes = nodes;
        for (const std::string& m : pv)
            i.Pv.push_back(MoveOf(m));
        return i;
    };
    const struct {
        TSearchInfo Info;
        const char* Text;
    } infos[] = {
        {info(1, {false, 10}, TScoreBound::Exact, 0, 162, {"c3c4"}),
            "info depth 1 score 10 time 0 nodes 162 nps 162000 pv c3c4"},
        {info(7, {false, -35}, TScoreBound::Exact, 3, 10165, {"b2e2", "b7e7", "b0c2"}),
            "info depth 7 score -35 time 3 nodes 10165 nps 3388333 pv b2e2 b7e7 b0c2"},
        {info(5, {true, 2}, TScoreBound::Exact, 250, 1000000, {"a1a8", "e9f9", "a0a9"}),
            "info depth 5 score mate 2 time 250 nodes 1000000 nps 4000000 pv a1a8 e9f9 a0a9"},
        {info(3, {true, -1}, TScoreBound::Exact, 1000, 999, {"a6a5", "h0h9"}),
            "info depth 3 score mate -1 time 1000 nodes 999 nps 999 pv a6a5 h0h9"},
        {info(9, {false, 48}, TScoreBound::Lower, 2000, 5000000, {"h2e2"}),
            "info depth 9 score 48 lowerbound time 2000 nodes 5000000 nps 2500000 pv h2e2"},
        {info(9, {false, -48}, TScoreBound::Upper, 2000, 5000000, {}),
            "info depth 9 score -48 upperbound time 2000 nodes 5000000 nps 2500000 pv"},
        {info(6, {false, 23}, TScoreBound::Exact, 12, 29066, {"g3g4", "b7e7"}, 3),
            "info depth 6 multipv 3 score 23 time 12 nodes 29066 nps 2422166 pv g3g4 b7e7"},
        {info(4, {true, -1}, TScoreBound::Upper, 1, 362, {}, 2),
            "info depth 4 multipv 2 score mate -1 upperbound time 1 nodes 362 nps 362000 pv"},
    };
    for (const auto& c : infos)
        EXPECT_EQ(InfoText(c.Info), c.Text);

    EXPECT_EQ(CurrentMoveText({MoveOf("b2b5"), 28, 44}), "info currmove b2b5 currmovenumber 28 totalmovenumber 44");

    EXPECT_EQ(BestMoveText({}), "bestmove");
    EXPECT_EQ(BestMoveText({MoveOf("h2e2"), 0}), "bestmove h2e2");
    EXPECT_EQ(BestMoveText({MoveOf("h2e2"), MoveOf("h9g7")}), "bestmove h2e2 ponder h9g7");
}

struct ProtocolTest : ::testing::Test {
    TTickingClock Clock;
    TLines Lines;
    TVantorProtocol Engine {
        [this](const std::string& l) { Lines.Add(l, Clock.Last()); }, size_t(1) << 20, [this] { return Clock.Read(); }};

    // The move of a "bestmove" line; "" for the bare word.
    static std::string MoveOfBest(const std::string& line)
    {
        std::istringstream in(line);
        std::string word, move;
        in >> word >> move;
        return move;
    }
};

TEST_F(ProtocolTest, Handshake)
{
    Engine.HandleLine("uci");
    EXPECT_EQ(Lines.WaitFor("id name"), std::string("id name vantor ") + VANTOR_VERSION_FOR_TESTS);
    EXPECT_EQ(Lines.WaitFor("id author").substr(0, 10), "id author ");
    EXPECT_EQ(Lines.WaitFor("option"), "option name Ponder type check default false");
    EXPECT_EQ(Lines.WaitFor("option"), "option name Hash type spin default 16 min 1 max 4096");
    EXPECT_EQ(Lines.WaitFor("option"), "option name Threads type spin default 1 min 1 max 64");
    EXPECT_EQ(Lines.WaitFor("option"), "option name MultiPV type spin default 1 min 1 max 10");
    EXPECT_EQ(Lines.WaitFor("uciok"), "uciok");
    Engine.HandleLine("isready");
    EXPECT_EQ(Lines.WaitFor("readyok"), "readyok");
    Engine.HandleLine("setoption name Ponder value true");
    Engine.HandleLine("setoption name Hash value 1");
    Engine.HandleLine("setoption name Threads value 1");
    Engine.HandleLine("setoption name MultiPV value 10");
    Engine.HandleLine("setoption name MultiPV value 1");
    Engine.HandleLine("setoption name Contempt value 20");
    EXPECT_EQ(Lines.WaitFor("info string"), "info string unsupported option: setoption name Contempt value 20")
        << "the sound options are taken without a word";
    for (const char* bad : {"Hash value 0", "Hash value 4097", "Hash value many", "Hash value -5", "Threads value 0",
             "Threads value 65", "Threads value two", "MultiPV value 0", "MultiPV value 11", "MultiPV value -1",
             "MultiPV value three", "MultiPV value 2.5", "MultiPV"}) {
        Engine.HandleLine(std::string("setoption name ") + bad);
        EXPECT_EQ(Lines.WaitFor("info string"), std::string("info string unsupported option: setoption name ") + bad);
    }
    Engine.HandleLine("go depth 3");
    EXPECT_NE(Lines.WaitFor("bestmove"), "") << "a search with the smaller table";
}

TEST_F(ProtocolTest, SeveralThreadsAnswerWithALegalMoveAndStopWhenTold)
{
    Engine.HandleLine("setoption name Threads value 3");
    Engine.HandleLine("setoption name Hash value 2"); // the helpers follow the new table
    for (const char* moves : {"", "h2e2 h9g7 h0g2"}) {
        Engine.HandleLine(std::string("position startpos moves ") + moves);
        Engine.HandleLine("go depth 7");
        const std::string best = Lines.WaitFor("bestmove");
        ASSERT_NE(best, "") << moves;
        TccPosition pos;
        std::istringstream played(moves);
        for (std::string m; played >> m;)
            pos.AppendMove(MoveOf(m));
        const int m = MoveOf(MoveOfBest(best));
        EXPECT_TRUE(pos.IsLegalMove(SrcOf(m), DstOf(m))) << best;
    }
    Engine.HandleLine("ucinewgame");
    Engine.HandleLine("position startpos");
    Engine.HandleLine("go infinite");
    Engine.HandleLine("stop");
    const std::string best = Lines.WaitFor("bestmove");
    ASSERT_NE(best, "");
    TccPosition start;
    const int m = MoveOf(MoveOfBest(best));
    EXPECT_TRUE(start.IsLegalMove(SrcOf(m), DstOf(m))) << best;
    Engine.HandleLine("setoption name Threads value 1");
    Engine.HandleLine("go depth 3");
    EXPECT_NE(Lines.WaitFor("bestmove"), "") << "back to one thread";
}

TEST_F(ProtocolTest, AnswersIsReadyAndStopDuringAnInfiniteSearch)
{
    Engine.HandleLine("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
    Engine.HandleLine("go infinite");
    ASSERT_NE(Lines.WaitFor("info depth 4 "), "");
    Engine.HandleLine("isready");
    EXPECT_EQ(Lines.WaitFor("readyok"), "readyok");
    EXPECT_FALSE(Lines.Said("bestmove")) << "an infinite search never answers by itself";
    Engine.HandleLine("stop");
    const std::string best = Lines.WaitFor("bestmove");
    ASSERT_NE(best, "");
    TccPosition pos;
    const int m = MoveOf(MoveOfBest(best));
    EXPECT_TRUE(pos.IsLegalMove(SrcOf(m), DstOf(m))) << best;
}

TEST_F(ProtocolTest, PonderAnswersOnlyAfterPonderHit)
{
    Engine.HandleLine("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 0 1");
    Engine.HandleLine("go ponder movetime 300");
    // The search reports past twice its move time by its own clock, and does not answer.
    for (;;) {
        const std::string line = Lines.WaitFor("");
        ASSERT_NE(line, "");
        ASSERT_NE(line.rfind("bestmove", 0), 0u) << "the move time counts from ponderhit";
        if (line.rfind("info depth ", 0) == 0 && TimeOf(line) >= 600)
            break;
    }
    Engine.HandleLine("ponderhit");
    const std::string best = Lines.WaitFor("bestmove");
    ASSERT_NE(best, "");
    TccPosition pos;
    pos.LoadFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b");
    const int m = MoveOf(MoveOfBest(best));
    EXPECT_TRUE(pos.IsLegalMove(SrcOf(m), DstOf(m))) << best;
}

TEST_F(ProtocolTest, StopEndsAPonderSearch)
{
    Engine.HandleLine("go ponder depth 30");
    ASSERT_NE(Lines.WaitFor("info depth 2 "), "");
    Engine.HandleLine("stop");
    EXPECT_NE(Lines.WaitFor("bestmove"), "");
}

TEST_F(ProtocolTest, PositionWithMovesAndTheEngineFenText)
{
    // The text the front end sends after h2e2 h9g7 from the start.
    Engine.HandleLine("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2 h9g7");
    Engine.HandleLine("go depth 2");
    const std::string best = Lines.WaitFor("bestmove");
    TccPosition pos = PlayMoves(TccPosition::StartFen, {"h2e2", "h9g7"});
    const int m = MoveOf(MoveOfBest(best));
    EXPECT_TRUE(pos.IsLegalMove(SrcOf(m), DstOf(m))) << best;
}

TEST_F(ProtocolTest, MalformedPositionsAreReportedAndTheOldOneKept)
{
    const std::string kept = "fen 3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1";
    const char* const badPositions[] = {
        "fen",
        "fen 3k5/9/9 w",
        "fen 3k5/9/9/9/9/9/9/9/9/4K4",
        "fen 3k5/9/9/9/9/9/9/9/9/4K4 x",
        "fen 3k5/9/9/9/9/9/9/9/9/4K5 w",
        "fen 3k5/9/9/9/9/9/9/9/9/4X4 w",
        "fen 9/9/9/9/9/9/9/9/9/4K4 w",
        "fen 3k5/9/9/9/9/9/9/9/9/RRR1K4 w",
        "fen 3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1 moves e0e2", // not a legal move
        "fen 3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1 moves e0", // not a move
        "fen 3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1 moves E0E1", // capitals name no squares
        "fen 3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1 moves e0e1e2", // more than one move
        "position nonsense",
    };
    for (const char* bad : badPositions) {
        Engine.HandleLine(kept);
        Engine.HandleLine(bad);
        EXPECT_NE(Lines.WaitFor("info string"), "") << bad;
        Engine.HandleLine("go depth 1");
        const std::string best = Lines.WaitFor("bestmove");
        // Only the red king can move in the kept position.
        EXPECT_TRUE(MoveOfBest(best) == "e0e1" || MoveOfBest(best) == "e0f0") << bad << " -> " << best;
    }
}

TEST_F(ProtocolTest, StaticScoreOfAFen)
{
    Engine.HandleLine("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    Engine.HandleLine("score");
    EXPECT_EQ(Lines.WaitFor("score"), "score 0");
    // Red a rook up: positive for red to move, the same number negative for black.
    Engine.HandleLine("fen rnbakabn1/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    Engine.HandleLine("score");
    const int red = std::stoi(Lines.WaitFor("score").substr(6));
    Engine.HandleLine("fen rnbakabn1/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b");
    Engine.HandleLine("score");
    const int black = std::stoi(Lines.WaitFor("score").substr(6));
    EXPECT_GT(red, 500);
    EXPECT_EQ(black, -red);
}

TEST_F(ProtocolTest, NoLegalMoveAnswersTheBareWord)
{
    Engine.HandleLine("fen 3k5/2R6/3R5/9/9/9/9/9/9/4K4 b - - 0 1");
    Engine.HandleLine("go depth 5");
    EXPECT_EQ(Lines.WaitFor("bestmove"), "bestmove");
}

// A rook on e5 that red's rook takes for nothing: the move no search misses.
const std::string kFreeRookFen = "5k3/9/9/9/4r4/9/9/4R4/9/3K5 w";

// Scores in one order: a mate for the side to move above every centipawn
// score, the sooner the higher; being mated below every one, the later the higher.
int Rank(const TEngineScore& score)
{
    if (!score.IsMate)
        return score.Value;
    return score.Value > 0 ? 1000000 - score.Value : -1000000 - score.Value;
}

// The "info depth" lines among lines, read; the exact ones grouped by depth in
// the order they came.
std::vector<std::vector<TEngineInfo>> ExactInfoByDepth(const std::vector<TLine>& lines)
{
    std::vector<std::vector<TEngineInfo>> depths;
    for (const TLine& l : lines) {
        if (l.Text.rfind("info depth ", 0) != 0)
            continue;
        const std::optional<TEngineInfo> info = ParseInfoLine(l.Text);
        EXPECT_TRUE(info) << l.Text;
        if (!info || info->Bound != TScoreBound::Exact)
            continue;
        if (depths.empty() || depths.back().front().Depth != info->Depth)
            depths.emplace_back();
        depths.back().push_back(*info);
    }
    return depths;
}

TEST_F(ProtocolTest, SearchMovesAreReadUpToTheNextKeyword)
{
    const struct {
        const char* Go;
        std::vector<std::string> Chosen; // the moves the answer and every line begin with
        const char* Ignored; // the word said to be ignored, if any
    } cases[] = {
        {"go depth 3", {"e2e5"}, nullptr},
        {"go searchmoves e2e3 d0d1 depth 3", {"e2e3", "d0d1"}, nullptr},
        {"go depth 3 searchmoves d0d1", {"d0d1"}, nullptr},
        {"go searchmoves e2e1 bogus depth 3", {"e2e1"}, "bogus"},
        {"go searchmoves a0a1 e2e6 depth 3", {"e2e5"}, nullptr}, // none legal: every move
        {"go searchmoves depth 3", {"e2e5"}, nullptr},
    };
    for (const auto& c : cases) {
        Engine.HandleLine("fen " + kFreeRookFen + " - - 0 1");
        const size_t from = Lines.All().size();
        Engine.HandleLine(c.Go);
        const std::string best = Lines.WaitFor("bestmove");
        ASSERT_NE(best, "") << c.Go;
        EXPECT_NE(std::find(c.Chosen.begin(), c.Chosen.end(), MoveOfBest(best)), c.Chosen.end())
            << c.Go << " -> " << best;
        const std::vector<TLine> all = Lines.All();
        const std::vector<TLine> said(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        std::vector<std::string> strings;
        for (const TLine& l : said)
            if (l.Text.rfind("info string", 0) == 0)
                strings.push_back(l.Text);
        EXPECT_EQ(strings,
            c.Ignored ? std::vector<std::string> {std::string("info string ignored in searchmoves: ") + c.Ignored}
                      : std::vector<std::string> {})
            << c.Go;
        const auto depths = ExactInfoByDepth(said);
        ASSERT_EQ(depths.size(), 3u) << c.Go << ": the depth after the moves counts";
        for (const auto& lines : depths) {
            ASSERT_EQ(lines.size(), 1u) << c.Go;
            ASSERT_TRUE(lines[0].Pv && !lines[0].Pv->empty()) << c.Go;
            EXPECT_NE(std::find(c.Chosen.begin(), c.Chosen.end(), lines[0].Pv->front()), c.Chosen.end()) << c.Go;
        }
    }
}

TEST_F(ProtocolTest, MultiPvLinesCarryTheirRankBestFirst)
{
    const struct {
        std::string Fen;
        int MultiPv;
        std::vector<std::string> SearchMoves;
        int Depth;
    } cases[] = {
        {TccPosition::StartFen, 3, {}, 5},
        {"3k5/9/9/9/9/9/9/9/9/4K4 w", 10, {}, 4}, // only the king moves
        {kFreeRookFen, 2, {"e2e3", "e2e1", "d0d1"}, 4},
        {kFreeRookFen, 5, {"e2e3", "e2e1", "d0d1", "e2e6"}, 4},
        {kFreeRookFen, 4, {"d0d1"}, 3},
        {TccPosition::StartFen, 1, {}, 5},
    };
    for (const auto& c : cases) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(c.Fen));
        std::vector<std::string> allowed;
        for (int m : GenerateLegalMoves(pos)) {
            const std::string text = TccPosition::MoveToIccs(m);
            if (c.SearchMoves.empty()
                || std::find(c.SearchMoves.begin(), c.SearchMoves.end(), text) != c.SearchMoves.end())
                allowed.push_back(text);
        }
        const size_t expected = std::min<size_t>(allowed.size(), static_cast<size_t>(c.MultiPv));
        std::string go = "go depth " + std::to_string(c.Depth);
        if (!c.SearchMoves.empty())
            go += " searchmoves";
        for (const std::string& m : c.SearchMoves)
            go += " " + m;
        const std::string what = c.Fen + " MultiPV " + std::to_string(c.MultiPv) + " " + go;

        Engine.HandleLine("setoption name MultiPV value " + std::to_string(c.MultiPv));
        Engine.HandleLine("fen " + c.Fen + " - - 0 1");
        const size_t from = Lines.All().size();
        Engine.HandleLine(go);
        const std::string best = Lines.WaitFor("bestmove");
        ASSERT_NE(best, "") << what;
        const std::vector<TLine> all = Lines.All();
        const std::vector<TLine> said(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        for (const TLine& l : said) {
            EXPECT_NE(l.Text.rfind("info string", 0), 0u) << what << ": " << l.Text;
            if (l.Text.rfind("info depth ", 0) == 0) {
                EXPECT_EQ(l.Text.find(" multipv ") == std::string::npos, expected == 1) << what << ": " << l.Text;
            }
        }

        const auto depths = ExactInfoByDepth(said);
        ASSERT_EQ(depths.size(), static_cast<size_t>(c.Depth)) << what;
        for (const auto& lines : depths) {
            const int depth = *lines.front().Depth;
            ASSERT_EQ(lines.size(), expected) << what << " depth " << depth;
            std::vector<std::string> firsts;
            for (size_t k = 0; k < lines.size(); ++k) {
                EXPECT_EQ(lines[k].MultiPv, expected > 1 ? std::optional<int>(static_cast<int>(k) + 1) : std::nullopt)
                    << what << " depth " << depth;
                ASSERT_TRUE(lines[k].Pv && !lines[k].Pv->empty()) << what << " depth " << depth;
                const std::string& first = lines[k].Pv->front();
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), first), allowed.end()) << what << " " << first;
                EXPECT_EQ(std::find(firsts.begin(), firsts.end(), first), firsts.end()) << what << " " << first;
                firsts.push_back(first);
            }
        }
        const std::vector<TEngineInfo>& last = depths.back();
        for (size_t k = 1; k < last.size(); ++k)
            EXPECT_GE(Rank(*last[k - 1].Score), Rank(*last[k].Score)) << what << " line " << k + 1;
        EXPECT_EQ(MoveOfBest(best), last.front().Pv->front()) << what << ": the answer is the first line's move";
    }
}

// The engine on the steady clock, for what must hold in real time too.
struct ProtocolRealTimeTest : ::testing::Test {
    TLines Lines;
    TVantorProtocol Engine {[this](const std::string& l) { Lines.Add(l, 0); }};
};

// A budget of 500 ms is a few dozen readings of the test clock, less than the
// root moves of one iteration; in real time it is several iterations deep.
TEST_F(ProtocolRealTimeTest, ClockLimitsAnswer)
{
    Engine.HandleLine("position startpos moves h2e2");
    Engine.HandleLine("go wtime 720000 winc 60 btime 500 binc 0");
    const std::string best = Lines.WaitFor("bestmove");
    ASSERT_NE(best, "");
    EXPECT_NE(best.find(" ponder "), std::string::npos) << best;
}

TEST_F(ProtocolTest, CurrentMoveLinesAfterASecondAtMostFourASecond)
{
    Engine.HandleLine("position startpos");
    const int64_t start = Clock.Next(); // the search's first reading of the clock
    Engine.HandleLine("go movetime 2000");
    ASSERT_NE(Lines.WaitFor("bestmove"), "");
    std::vector<int64_t> at;
    for (const TLine& l : Lines.All())
        if (l.Text.rfind("info currmove ", 0) == 0) {
            at.push_back(l.At - start);
            EXPECT_NE(l.Text.find(" currmovenumber "), std::string::npos);
            EXPECT_NE(l.Text.find(" totalmovenumber 44"), std::string::npos) << l.Text;
        }
    ASSERT_FALSE(at.empty());
    EXPECT_GT(at.front(), 1000) << "none in the first second";
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], 250) << "line " << i;
    EXPECT_LE(at.size(), 4u); // the second second, less the move time's safety margin
}

TEST_F(ProtocolTest, NewGameAndUnknownCommands)
{
    Engine.HandleLine("position startpos moves h2e2");
    Engine.HandleLine("ucinewgame");
    Engine.HandleLine("go depth 1");
    const std::string best = Lines.WaitFor("bestmove");
    TccPosition pos;
    const int m = MoveOf(MoveOfBest(best));
    EXPECT_TRUE(pos.IsLegalMove(SrcOf(m), DstOf(m))) << "a new game starts from the start position";
    Engine.HandleLine("frobnicate");
    EXPECT_EQ(Lines.WaitFor("info string"), "info string unknown command: frobnicate");
    EXPECT_FALSE(Engine.HandleLine("quit"));
}

} // namespace
