// The built vantor program, spoken to over pipes as the front end does.
#include "ChildProcess.h"
#include "TestPositions.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Every wait below only guards against a hang; speed is measured by bench_vantor.
constexpr auto kHangGuard = 30s;

TEST(VantorProgram, HandshakeSearchAndQuit)
{
    TChildProcess engine(VANTOR_PROGRAM);
    ASSERT_TRUE(engine.Running());
    engine.Send("uci");
    EXPECT_EQ(engine.WaitFor("id name ", kHangGuard).value_or("").substr(0, 14), "id name vantor");
    EXPECT_TRUE(engine.WaitFor("uciok", kHangGuard));
    engine.Send("setoption name Ponder value true");
    engine.Send("isready");
    EXPECT_TRUE(engine.WaitFor("readyok", kHangGuard));
    engine.Send("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2 h9g7");
    engine.Send("go depth 3");
    const auto info = engine.WaitFor("info depth 3 ", kHangGuard);
    ASSERT_TRUE(info);
    const auto best = engine.WaitFor("bestmove ", kHangGuard);
    ASSERT_TRUE(best);
    TccPosition pos = PlayMoves(TccPosition::StartFen, {"h2e2", "h9g7"});
    const int m = MoveOf(best->substr(9, 4));
    EXPECT_TRUE(pos.IsLegalMove(SrcOf(m), DstOf(m))) << *best;
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(kHangGuard), 0);
}

TEST(VantorProgram, WindowsLineEndsAndEndOfInput)
{
    TChildProcess engine(VANTOR_PROGRAM);
    engine.SendRaw("uci\r\nisready\r\n");
    EXPECT_TRUE(engine.WaitFor("uciok", kHangGuard));
    EXPECT_TRUE(engine.WaitFor("readyok", kHangGuard));
    engine.Send("go infinite");
    ASSERT_TRUE(engine.WaitFor("info depth 1 ", kHangGuard));
    engine.CloseInput(); // the front end went away: stop and leave
    EXPECT_EQ(engine.Wait(kHangGuard), 0);
}

// How fast the answer comes is measured by bench_vantor (BM_StopLatency).
TEST(VantorProgram, StopDuringInfiniteAnswersEveryTime)
{
    TChildProcess engine(VANTOR_PROGRAM);
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitFor("uciok", kHangGuard));
    for (int i = 0; i < 3; ++i) {
        engine.Send("position startpos");
        engine.Send("go infinite");
        ASSERT_TRUE(engine.WaitFor("info depth 5 ", kHangGuard)) << "try " << i;
        engine.Send("stop");
        EXPECT_TRUE(engine.WaitFor("bestmove ", kHangGuard)) << "try " << i;
    }
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(kHangGuard), 0);
}

} // namespace
