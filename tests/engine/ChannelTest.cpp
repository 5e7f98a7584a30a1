/*
 * Runs the engine link against a scripted fake engine in a child process, so that pipes, exit
 * codes, signals, niceness and log files take part. A script consists of "on command: actions"
 * rules; the rig plays it, collects what crosses the link in both directions, and Record() returns
 * the bytes the engine got. Load() returns before the handshake lines have been handed over, so a
 * test that needs the state after uciok waits for that line first. Waiting is also what lets
 * events in, which is how output, errors and the end of the process arrive.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The doubled backslash leaves a backslash and an r in the script, so it is the fake engine that
// produces the CR. The closing line feed lets tests append further rules directly.
const char* kHello = "on uci: say id name fake\\r | say option name Ponder type check default false | say uciok\n";

TEST(Channel, HandshakeOutputReachesTheDriverLikeAnyOther)
{
    TFakeEngineRig rig(kHello);
    ASSERT_TRUE(rig.Load());
    EXPECT_FALSE(rig.Engine.FUciOk()) << "the answer is only looked at during the handshake";
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    EXPECT_TRUE(rig.Engine.FUciOk());
    EXPECT_TRUE(rig.Engine.FReady());
    EXPECT_EQ(rig.Received.first(), "id name fake") << "CR LF ends a line like LF";
    EXPECT_EQ(rig.Engine.EngineName(), "fake");
    // With no options stored, the handshake is this one command: no isready follows, which is why
    // FReady() already holds.
    EXPECT_EQ(rig.Record(), "uci\n");
}

TEST(Channel, NoAnswerMeansNoEngine)
{
    // The engine does answer here; what makes Load() fail is that uciok never comes.
    TFakeEngineRig rig("on uci: say id name silent\n");
    EXPECT_FALSE(rig.Load());
}

TEST(Channel, AnswerBeyondTheFirst4095BytesIsNotSeen)
{
    // The long line pushes uciok past byte 4095, so the handshake fails although the engine did
    // send it.
    TFakeEngineRig rig("on uci: long 5000 | say uciok\n");
    EXPECT_FALSE(rig.Load());
}

TEST(Channel, AnswerWithinTheFirst4095BytesIsSeen)
{
    // 4000 bytes, a line feed and uciok end at byte 4006, still inside the 4095 that are looked
    // at.
    TFakeEngineRig rig("on uci: long 4000 | say uciok\n");
    EXPECT_TRUE(rig.Load());
}

TEST(Channel, MissingProgramIsNoEngine)
{
    CEngine engine;
    EXPECT_FALSE(engine.LoadEngine("/nonexistent/engine", QDir::tempPath()));
}

TEST(Channel, CommandIsItsTextAndOneLineFeed)
{
    TFakeEngineRig rig(kHello);
    ASSERT_TRUE(rig.Load());
    rig.Engine.SendLine("isready");
    // "uci" and its line feed are 4 bytes, "isready" and its line feed 8. The record is polled
    // because the engine process fills it at its own pace.
    ASSERT_TRUE(WaitUntil([&] { return rig.Record().size() == 4 + 8; }));
    EXPECT_EQ(rig.Record(), "uci\nisready\n");
}

TEST(Channel, EngineThatDiesIsReportedOnceAndCommandsDoNothing)
{
    // The pause puts the crash after the info line, so the test can tell that output sent before
    // the end is still delivered.
    TFakeEngineRig rig(QString(kHello) + "on go: say info depth 1 score 5 pv h2e2 | sleep 50 | crash\n");
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    rig.Engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", "go depth 5");
    EXPECT_TRUE(rig.Engine.FThinking());
    ASSERT_TRUE(WaitUntil([&] { return rig.Ended > 0; }));
    EXPECT_TRUE(rig.Received.contains("info depth 1 score 5 pv h2e2")) << "its last words still count";
    EXPECT_TRUE(rig.Crashed);
    EXPECT_FALSE(rig.Engine.FThinking());
    EXPECT_TRUE(rig.Engine.Ended());
    // From here the number of sent commands must stay put: each call below has to return quietly
    // without announcing a line.
    const int sent = rig.Sent.size();
    EXPECT_NO_THROW(rig.Engine.Stop());
    EXPECT_NO_THROW(rig.Engine.Go("fen x w", "go depth 1"));
    EXPECT_NO_THROW(rig.Engine.SendLine("isready"));
    EXPECT_NO_THROW(rig.Engine.NewGame());
    // Gives a second report of the end the chance to arrive before the counters are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.Sent.size(), sent);
    EXPECT_EQ(rig.Ended, 1);
}

TEST(Channel, AnErrorOfTheOwnerIsRaisedFromAnEventOfTheLinksOwn)
{
    // The two searches get different answers, so the test can tell which of them a bestmove
    // belongs to.
    TFakeEngineRig rig(QString(kHello) + "on go#1: say bestmove h2e2\non go#2: say bestmove h9g7\n");
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    // This replaces the rig's own handler, so it has to call Collect itself or Received would stay
    // empty.
    rig.Engine.OnEngineOutput = [&](CEngine*, const TEngineBatch& batch) {
        rig.Collect(batch);
        for (const TEngineLine& l : batch.Lines)
            if (l.Text == "bestmove h2e2")
                throw std::runtime_error("Engine send invalidate move.(bestmove h2e2)");
    };
    const QString start = "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
    rig.Engine.Go(start, "go depth 1");
    rig.Engine.Go(start + " moves h2e2", "go depth 2"); // queued behind the first
    std::string error;
    try {
        // The condition never holds, so the wait ends early only by an exception coming out of
        // event handling. Without one, error stays empty and the comparison below fails.
        WaitUntil([] { return false; }, 5000); // ended early by the error
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Engine send invalidate move.(bestmove h2e2)") << "the error reaches the event loop's caller";
    EXPECT_TRUE(rig.Sent.contains("go depth 2")) << "the queued search was sent all the same";
    rig.Engine.OnEngineOutput = [&](CEngine*, const TEngineBatch& batch) { rig.Collect(batch); };
    EXPECT_TRUE(rig.WaitReceived("bestmove h9g7"));
}

TEST(Channel, EngineThatQuitsReportsItsExitCode)
{
    TFakeEngineRig rig(QString(kHello) + "on quit: exit 3\n");
    ASSERT_TRUE(rig.Load());
    rig.Engine.SendLine("quit");
    ASSERT_TRUE(WaitUntil([&] { return rig.Ended > 0; }));
    EXPECT_EQ(rig.ExitCode, 3);
    EXPECT_FALSE(rig.Crashed);
}

// Reads the niceness of a running process from Linux's /proc; the process must still exist.
int NiceOf(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name in field 2 stands in parentheses and may itself hold spaces or parentheses,
    // so fields are counted from the last closing one. Skipping it and the blank after it makes
    // field 3 the first word read.
    const size_t close = text.rfind(')');
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 19; ++i)
        rest >> field; // field 19 is the nice value
    return std::stoi(field);
}

TEST(Channel, PriorityClasses)
{
    TFakeEngineRig rig(kHello);
    ASSERT_TRUE(rig.Load());
    struct Case {
        int cls;
        int nice;
    };
    // From the highest to the lowest: raising niceness needs no privilege.
    for (const Case c : {Case {3, 0}, Case {2, 10}, Case {1, 19}, Case {7, 19}}) {
        // Without root a process can't lower its niceness, and the test run may have been started
        // above 0 or 10. 19 is the maximum, so it can be reached from any start.
        if (getuid() != 0 && c.nice < 19)
            continue;
        ASSERT_TRUE(rig.Engine.SetPriority(c.cls)) << c.cls;
        EXPECT_EQ(NiceOf(rig.Engine.ProcessId()), c.nice) << c.cls;
    }
}

TEST(Channel, TrafficLogNamesTagsAndFlushes)
{
    TFakeEngineRig rig(QString(kHello) + "on isready: say readyok\n");
    // Must be set before Load(), or the uci command would be missing from the start of the log.
    rig.Engine.FLogEnabled = true;
    ASSERT_TRUE(rig.Load());
    const QString name = rig.Engine.LogFileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/uci_\\d{8}_\\d{6}\\.log$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(rig.Dir.path()).absoluteFilePath());
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    rig.Engine.SendLine("isready");
    // The batch with readyok also flushes the isready line written before it, so both can be read
    // from the file below.
    ASSERT_TRUE(rig.WaitReceived("readyok"));
    rig.Engine.WriteLog("bestmove h2e2,FIgnoreTimes=0.", CEngine::LogDebug);
    QFile log(name);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Received lines are flushed with their batch; sent lines wait for the next flush.
    EXPECT_TRUE(text.startsWith("[GUI]uci\r\n[ENG]id name fake\r\n[ENG]option name Ponder")) << text.toStdString();
    EXPECT_TRUE(text.contains("[ENG]uciok\r\n[GUI]isready\r\n[ENG]readyok\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("[DEB]"));
}

TEST(Channel, NoTrafficLogWhenLoggingIsOff)
{
    TFakeEngineRig rig(kHello);
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    rig.Engine.WriteLog("x", CEngine::LogDebug);
    EXPECT_TRUE(QDir(rig.Dir.path()).entryList({"uci_*.log"}).isEmpty());
}

TEST(Channel, DestructionEndsTheEngineWithoutAWord)
{
    QString dir;
    qint64 pid = 0;
    {
        TFakeEngineRig rig(kHello);
        ASSERT_TRUE(rig.Load());
        ASSERT_TRUE(rig.WaitReceived("uciok"));
        // The record has to outlive the rig, whose destructor would otherwise remove the
        // directory; the test deletes it by hand at the end.
        rig.Dir.setAutoRemove(false);
        dir = rig.Dir.path();
        pid = rig.Engine.ProcessId();
        ASSERT_GT(pid, 0);
    }
    // Signal 0 delivers nothing and only asks whether the process exists. A child that had ended
    // but was not yet waited for would still be found, so this also checks that it was reaped.
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "the engine process is gone";
    QFile f(dir + "/record.bin");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "uci\n") << "no quit is sent";
    QDir(dir).removeRecursively();
}

} // namespace
