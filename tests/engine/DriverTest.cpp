#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString kStart = "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
const QString kAfter = "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2";

QString Script(const QString& rules) { return "on uci: say id name fake | say uciok\n" + rules; }

// A rig whose engine has answered the handshake.
struct TReadyRig : TFakeEngineRig {
    explicit TReadyRig(const QString& rules) : TFakeEngineRig(Script(rules))
    {
        EXPECT_TRUE(Load());
        EXPECT_TRUE(WaitReceived("uciok"));
    }
    int Count(const QString& line) const { return static_cast<int>(Sent.count(line)); }
};

TEST(Driver, StoredOptionsGoOutAfterTheHandshakeAndASearchWaitsForReadyok)
{
    TFakeEngineRig rig(Script("on isready: sleep 100 | say readyok\non go: say bestmove h2e2\n"));
    rig.Engine.SetOption("Ponder", "true", true);
    ASSERT_TRUE(rig.Load());
    rig.Engine.Go(kStart, "go depth 1");
    EXPECT_FALSE(rig.Engine.FThinking()) << "queued until the engine is ready";
    ASSERT_TRUE(rig.WaitReceived("bestmove h2e2"));
    EXPECT_EQ(rig.Sent, (QStringList{"uci", "setoption name Ponder value true", "isready", kStart, "go depth 1"}));
    EXPECT_TRUE(rig.Engine.FReady());
    EXPECT_FALSE(rig.Engine.FThinking());
}

TEST(Driver, OptionsAreSentInByteOrderOfTheirNames)
{
    TFakeEngineRig rig(Script("on isready: say readyok\n"));
    rig.Engine.SetOption("b", "2", true);
    rig.Engine.SetOption("Ponder", "true", true);
    rig.Engine.SetOption("a", "1", true);
    rig.Engine.SetOption("b", "3", true); // a name set again replaces its value
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.WaitReceived("readyok"));
    EXPECT_EQ(rig.Sent, (QStringList{"uci", "setoption name Ponder value true", "setoption name a value 1",
                                     "setoption name b value 3", "isready"}));
}

TEST(Driver, OnlyTheLastQueuedSearchIsSentAfterTheBestmove)
{
    TReadyRig rig("on go: sleep 300 | say bestmove h2e2\n");
    rig.Engine.Go(kStart, "go depth 1");
    rig.Engine.Go(kAfter, "go depth 2");
    rig.Engine.Go(kAfter, "go depth 3");
    EXPECT_TRUE(rig.Engine.FThinking());
    ASSERT_TRUE(WaitUntil([&] { return rig.Sent.contains("go depth 3"); }));
    EXPECT_EQ(rig.Sent, (QStringList{"uci", kStart, "go depth 1", kAfter, "go depth 3"}));
    EXPECT_TRUE(rig.Engine.FThinking());
}

TEST(Driver, OneStopAndOnePonderHitPerSearch)
{
    TReadyRig rig("on stop: say bestmove h2e2\n");
    rig.Engine.Stop();
    EXPECT_EQ(rig.Count("stop"), 0) << "nothing to stop";
    rig.Engine.Go(kStart, "go ponder depth 5");
    rig.Engine.PonderHit();
    rig.Engine.PonderHit();
    rig.Engine.Stop();
    rig.Engine.Stop();
    EXPECT_EQ(rig.Count("stop"), 1);
    EXPECT_EQ(rig.Count("ponderhit"), 1);
    ASSERT_TRUE(WaitUntil([&] { return !rig.Engine.FThinking(); }));
    rig.Engine.Go(kStart, "go infinite");
    rig.Engine.Stop();
    EXPECT_EQ(rig.Count("stop"), 2);
    ASSERT_TRUE(WaitUntil([&] { return !rig.Engine.FThinking(); }));
}

TEST(Driver, NewGameDuringASearchFollowsItsBestmove)
{
    TReadyRig rig("on go: sleep 150 | say bestmove h2e2\non isready: say readyok\n");
    rig.Engine.Go(kStart, "go depth 1");
    rig.Engine.NewGame();
    EXPECT_EQ(rig.Count("ucinewgame"), 0);
    ASSERT_TRUE(WaitUntil([&] { return rig.Sent.contains("isready"); }));
    EXPECT_EQ(rig.Sent, (QStringList{"uci", kStart, "go depth 1", "ucinewgame", "isready"}));
    ASSERT_TRUE(rig.WaitReceived("readyok"));
    EXPECT_TRUE(rig.Engine.FReady());
}

TEST(Driver, AQueuedSearchGoesBeforeAQueuedNewGame)
{
    TReadyRig rig("on go: sleep 150 | say bestmove h2e2\non isready: say readyok\n");
    rig.Engine.Go(kStart, "go depth 1");
    rig.Engine.Go(kAfter, "go depth 2");
    rig.Engine.NewGame();
    ASSERT_TRUE(WaitUntil([&] { return rig.Sent.contains("go depth 2"); }));
    EXPECT_EQ(rig.Count("ucinewgame"), 0) << "the new game waits for the second search's bestmove";
    ASSERT_TRUE(WaitUntil([&] { return rig.Sent.contains("isready"); }));
    EXPECT_EQ(rig.Sent, (QStringList{"uci", kStart, "go depth 1", kAfter, "go depth 2", "ucinewgame", "isready"}));
}

TEST(Driver, DeferredOptionWaitsForTheNextEngineOutput)
{
    TReadyRig rig("on ping: say pong\non isready: say readyok\n");
    rig.Engine.SetOption("Hash", "16", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.Sent, QStringList{"uci"});
    rig.Engine.SendLine("ping");
    ASSERT_TRUE(rig.WaitReceived("readyok"));
    EXPECT_EQ(rig.Sent, (QStringList{"uci", "ping", "setoption name Hash value 16", "isready"}));
}

TEST(Driver, ImmediateOptionWhenReady)
{
    TReadyRig rig("on isready: say readyok\n");
    rig.Engine.SetOption("Ponder", "false", false);
    EXPECT_EQ(rig.Sent, (QStringList{"uci", "setoption name Ponder value false", "isready"}));
    EXPECT_FALSE(rig.Engine.FReady());
    ASSERT_TRUE(rig.WaitReceived("readyok"));
    EXPECT_TRUE(rig.Engine.FReady());
}

TEST(Driver, BestmoveWhileWaitingForReadyokDoesNotMakeItReady)
{
    TReadyRig rig("on isready: say bestmove a0a1 | sleep 300 | say readyok\non go: say bestmove h2e2\n");
    rig.Engine.SetOption("Ponder", "true", false);
    ASSERT_TRUE(rig.WaitReceived("bestmove a0a1"));
    EXPECT_FALSE(rig.Engine.FReady());
    rig.Engine.Go(kStart, "go depth 1");
    EXPECT_FALSE(rig.Sent.contains("go depth 1"));
    ASSERT_TRUE(rig.WaitReceived("bestmove h2e2"));
    EXPECT_EQ(rig.Sent.mid(3), (QStringList{kStart, "go depth 1"}));
}

TEST(Driver, ANewSearchAskedWhileHandlingTheBestmoveGoesOutAtOnce)
{
    TReadyRig rig("on go: say bestmove h2e2\n");
    int searches = 0;
    rig.Engine.OnEngineOutput = [&](CEngine* engine, const TEngineBatch& batch) {
        for (const QString& line : batch.Lines)
            if (line.startsWith("bestmove") && ++searches < 3) {
                EXPECT_FALSE(engine->FThinking());
                EXPECT_TRUE(engine->FReady());
                engine->Go(kAfter, "go depth 2");
                EXPECT_TRUE(engine->FThinking()) << "sent at once";
            }
    };
    rig.Engine.Go(kStart, "go depth 1");
    ASSERT_TRUE(WaitUntil([&] { return searches == 3; }));
    EXPECT_EQ(rig.Count("go depth 2"), 2);
}

TEST(Driver, EvaluateOnlyWhenIdleAndReady)
{
    TReadyRig rig("on go: sleep 100 | say bestmove h2e2\non score: say score 12\n");
    rig.Engine.Evaluate("4k4/9/9/9/9/9/9/9/9/3K5 w");
    EXPECT_EQ(rig.Sent, (QStringList{"uci", "fen 4k4/9/9/9/9/9/9/9/9/3K5 w", "score"}));
    EXPECT_TRUE(rig.Engine.FReady()) << "the flags do not change";
    ASSERT_TRUE(rig.WaitReceived("score 12"));
    rig.Engine.Go(kStart, "go depth 1");
    rig.Engine.Evaluate("4k4/9/9/9/9/9/9/9/9/3K5 w");
    EXPECT_EQ(rig.Count("score"), 1);
    ASSERT_TRUE(rig.WaitReceived("bestmove h2e2"));
}

TEST(Driver, StrayBestmoveAndSecondUciokChangeNothing)
{
    TReadyRig rig("on isready: say bestmove h2e2 | say uciok | say readyok\n");
    rig.Engine.SetOption("x", "1", false); // waits for readyok
    ASSERT_TRUE(rig.WaitReceived("readyok"));
    EXPECT_TRUE(rig.Engine.FReady());
    EXPECT_FALSE(rig.Engine.FThinking());
    EXPECT_TRUE(rig.Engine.FUciOk());
}

} // namespace

namespace {

TEST(Driver, AnErrorOfTheOwnerStillLetsTheQueuedSearchGoOut)
{
    TReadyRig rig("on go#1: say bestmove h2e2\non go#2: say bestmove h9g7\n");
    bool thrown = false;
    rig.Engine.OnEngineOutput = [&](CEngine*, const TEngineBatch& batch) {
        rig.Received << batch.Lines;
        for (const QString& l : batch.Lines)
            if (l == "bestmove h2e2")
                throw std::runtime_error("Engine send invalidate move.(bestmove h2e2)");
    };
    rig.Engine.Go(kStart, "go depth 1");
    rig.Engine.Go(kAfter, "go depth 2"); // queued behind the first
    try {
        WaitUntil([&] { return rig.Received.contains("bestmove h2e2"); });
    } catch (const std::runtime_error& e) {
        thrown = std::string(e.what()).find("invalidate move") != std::string::npos;
    }
    EXPECT_TRUE(thrown) << "the error reaches the event loop's caller";
    EXPECT_TRUE(rig.Sent.contains("go depth 2")) << "the queued search was sent all the same";
    rig.Engine.OnEngineOutput = [&](CEngine*, const TEngineBatch& batch) { rig.Received << batch.Lines; };
    EXPECT_TRUE(rig.WaitReceived("bestmove h9g7"));
}

} // namespace
