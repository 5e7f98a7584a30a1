#include "TestPositions.h"
#include "VantorProtocol.h"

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
                    std::vector<std::string> pv) {
        TSearchInfo i;
        i.Depth = depth;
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
    EXPECT_EQ(Lines.WaitFor("uciok"), "uciok");
    Engine.HandleLine("isready");
    EXPECT_EQ(Lines.WaitFor("readyok"), "readyok");
    Engine.HandleLine("setoption name Ponder value true");
    Engine.HandleLine("setoption name Hash value 1");
    Engine.HandleLine("setoption name Threads value 1");
    Engine.HandleLine("setoption name Contempt value 20");
    EXPECT_EQ(Lines.WaitFor("info string"), "info string unsupported option: setoption name Contempt value 20")
        << "the sound options are taken without a word";
    for (const char* bad : {"Hash value 0", "Hash value 4097", "Hash value many", "Hash value -5", "Threads value 0",
             "Threads value 65", "Threads value two"}) {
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
