// The start-up of a real engine program: without blocking (Start, OnStarted)
// and waiting in place (LoadEngine), built on the same steps.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {

const char* kHello = "on uci: say id name fake | say uciok\non quit: exit 3\n";

// Starts the rig's engine one way or the other; counts the reports.
struct TStart {
    int Reports = 0;
    bool Ok = false;
    bool Answered = false;

    TStart(TFakeEngineRig& rig, bool async, const QString& program = FAKE_ENGINE)
    {
        rig.Engine.OnStarted = [this](CEngine*, bool ok) {
            ++Reports;
            Ok = ok;
        };
        if (async) {
            rig.Engine.Start(program, rig.Dir.path());
            EXPECT_EQ(Reports, 0) << "Start returns before the answer";
            EXPECT_TRUE(WaitUntil([&] { return Reports > 0; }, 10000));
            Answered = Ok;
        } else {
            Answered = rig.Engine.LoadEngine(program, rig.Dir.path());
            EXPECT_EQ(Reports, 1) << "LoadEngine reports like Start";
            EXPECT_EQ(Ok, Answered);
        }
    }
};

TEST(Start, TheEventLoopRunsWhileTheEngineStarts)
{
    TFakeEngineRig rig(kHello);
    TEngineTimings t;
    t.StartPauseMs = 100;
    t.ShutdownPauseMs = 0;
    rig.Engine.SetTimings(t);
    bool uciOkWhenReported = true;
    int ticksBeforeReport = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticksBeforeReport; });
    ticker.start(0);
    rig.Engine.OnStarted = [&](CEngine* engine, bool ok) {
        ticker.stop();
        EXPECT_TRUE(ok);
        uciOkWhenReported = engine->FUciOk();
    };
    rig.Engine.Start(FAKE_ENGINE, rig.Dir.path());
    EXPECT_EQ(ticksBeforeReport, 0);
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    EXPECT_GT(ticksBeforeReport, 0) << "other events were handled during the start-up";
    EXPECT_FALSE(uciOkWhenReported) << "the answer reaches the driver afterwards, like any output";
    EXPECT_TRUE(rig.Engine.FUciOk());
    EXPECT_EQ(rig.Engine.EngineName(), "fake");
    EXPECT_EQ(rig.Sent.first(), "uci");
}

TEST(Start, AnEngineThatDoesNotAnswerIsOnlyReportedAsNotStarted)
{
    struct Case {
        const char* name;
        const char* script;
        const char* program;
    } cases[] = {
        {"silent", "on uci: say id name silent\n", FAKE_ENGINE},
        {"exits on the handshake", "on uci: say id name x | exit 3\n", FAKE_ENGINE},
        {"crashes before the handshake", "start: crash\n", FAKE_ENGINE},
        {"answers after 4,095 bytes", "on uci: long 5000 | say uciok\n", FAKE_ENGINE},
        {"missing program", "", "/nonexistent/engine"},
    };
    for (const bool async : {true, false})
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + (async ? " (Start)" : " (LoadEngine)");
            TFakeEngineRig rig(c.script);
            TEngineTimings t;
            t.StartPauseMs = 0;
            t.PollTries = 30;
            t.ShutdownPauseMs = 0;
            rig.Engine.SetTimings(t);
            const TStart start(rig, async, c.program);
            EXPECT_FALSE(start.Answered) << what;
            // An engine still running is ended; none is reported as ended on its own.
            EXPECT_TRUE(WaitUntil([&] { return rig.Engine.ProcessId() == 0; })) << what;
            WaitUntil([] { return false; }, 100);
            EXPECT_EQ(rig.Ended, 0) << what;
            EXPECT_EQ(start.Reports, 1) << what;
            EXPECT_TRUE(rig.Engine.Ended()) << what;
            const int sent = rig.Sent.size();
            EXPECT_NO_THROW(rig.Engine.SendLine("isready")) << what;
            EXPECT_EQ(rig.Sent.size(), sent) << what << ": commands do nothing";
        }
}

TEST(Start, AnEngineThatEndsAfterItsStartIsReportedAsEnded)
{
    for (const bool async : {true, false}) {
        TFakeEngineRig rig(kHello);
        const TStart start(rig, async);
        ASSERT_TRUE(start.Answered) << async;
        ASSERT_TRUE(rig.WaitReceived("uciok")) << async;
        rig.Engine.SendLine("quit");
        ASSERT_TRUE(WaitUntil([&] { return rig.Ended > 0; })) << async;
        EXPECT_EQ(rig.Ended, 1) << async;
        EXPECT_EQ(rig.ExitCode, 3) << async;
        EXPECT_FALSE(rig.Crashed) << async;
        EXPECT_EQ(start.Reports, 1) << async;
    }
}

} // namespace
