#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

QString kStartForDialect()
{
    return "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
}

// A line before and after translation.
struct Case {
    TEngineDialect::TKind kind;
    const char* from;
    const char* to;
};

TEST(Dialect, OutgoingLines)
{
    const Case cases[] = {
        {TEngineDialect::Vantor, "fen 9/9 w - - 0 1", "fen 9/9 w - - 0 1"},
        {TEngineDialect::Vantor, "go wtime 720000 winc 60 btime 720000 binc 60",
            "go wtime 720000 winc 60 btime 720000 binc 60"},
        {TEngineDialect::Uci, "uci", "uci"},
        {TEngineDialect::Uci, "fen 9/9 w - - 0 1 moves h2e2", "position fen 9/9 w - - 0 1 moves h2e2"},
        {TEngineDialect::Uci, "go wtime 720000 winc 60 btime 700000 binc 1",
            "go wtime 720000 winc 60000 btime 700000 binc 1000"},
        {TEngineDialect::Uci, "go ponder depth 8", "go ponder depth 8"},
        {TEngineDialect::Uci, "go searchmoves h2e2 b0c2 depth 5", "go searchmoves h2e2 b0c2 depth 5"},
        {TEngineDialect::Uci, "setoption name Hash value 64", "setoption name Hash value 64"},
        {TEngineDialect::Uci, "score", "eval"},
        {TEngineDialect::Ucci, "uci", "ucci"},
        {TEngineDialect::Ucci, "setoption name UCI_Variant value xiangqi", "setoption UCI_Variant xiangqi"},
        {TEngineDialect::Ucci, "setoption name Hash Size value ", "setoption Hash Size "},
        {TEngineDialect::Ucci, "go movetime 3000", "go movetime 3000"},
        {TEngineDialect::Ucci, "stop", "stop"},
    };
    for (const Case& c : cases) {
        TEngineDialect d(c.kind);
        EXPECT_EQ(d.Outgoing(c.from), c.to) << c.from;
    }
}

TEST(Dialect, UcciClocksNameTheSideToMoveFirst)
{
    TEngineDialect d(TEngineDialect::Ucci);
    EXPECT_EQ(d.Outgoing("fen 9/9 w - - 0 1 moves h2e2"), "position fen 9/9 w - - 0 1 moves h2e2");
    // Black is to move after one move from a red start.
    EXPECT_EQ(d.Outgoing("go wtime 5000 winc 1 btime 7000 binc 2"),
        "go time 7000 increment 2000 opptime 5000 oppincrement 1000");
    d.Outgoing("fen 9/9 b - - 0 1 moves h7h0");
    EXPECT_EQ(d.Outgoing("go ponder wtime 5000 winc 1 btime 7000 binc 2"),
        "go ponder time 5000 increment 1000 opptime 7000 oppincrement 2000");
}

TEST(Dialect, IncrementsThatAreNoNumberCountAsZero)
{
    const Case cases[] = {
        {TEngineDialect::Uci, "go winc x binc 99999999999999999999", "go winc 0 binc 0"},
        {TEngineDialect::Uci, "go winc +2 binc -1", "go winc 2000 binc -1000"},
        {TEngineDialect::Uci, "go winc 9223372036854775807", "go winc 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEngineDialect(c.kind).Outgoing(c.from), c.to) << c.from;
}

TEST(Dialect, IncomingLines)
{
    const Case cases[] = {
        {TEngineDialect::Vantor, "info depth 3 score cp 12 pv h2e2", "info depth 3 score cp 12 pv h2e2"},
        {TEngineDialect::Vantor, "ucciok", "ucciok"},
        {TEngineDialect::Uci, "info depth 3 score cp 12 pv h2e2", "info depth 3 score 12 pv h2e2"},
        {TEngineDialect::Uci, "info depth 3 score mate -2 pv h2e2", "info depth 3 score mate -2 pv h2e2"},
        {TEngineDialect::Uci, "info score cp score cp 5", "info score score cp 5"},
        {TEngineDialect::Uci, "info multipv 1 score cp 1 x score cp 2", "info multipv 1 score 1 x score 2"},
        {TEngineDialect::Uci, "bestmove (none)", "bestmove"},
        {TEngineDialect::Uci, "uciok", "uciok"},
        {TEngineDialect::Uci, "ucciok", "ucciok"},
        {TEngineDialect::Ucci, "ucciok", "uciok"},
        {TEngineDialect::Ucci, "nobestmove", "bestmove"},
        {TEngineDialect::Ucci, "bestmove (none)", "bestmove"},
        {TEngineDialect::Ucci, "info depth 9 seldepth 11 multipv 1 score cp 69 upperbound nodes 5",
            "info depth 9 seldepth 11 multipv 1 score 69 upperbound nodes 5"},
        {TEngineDialect::Ucci, "bestmove h0g2 ponder h9g7", "bestmove h0g2 ponder h9g7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEngineDialect(c.kind).Incoming(c.from), c.to) << c.from;
}

TEST(Dialect, KindFromSettingText)
{
    EXPECT_EQ(TEngineDialect::KindFromName("vantor"), TEngineDialect::Vantor);
    EXPECT_EQ(TEngineDialect::KindFromName(" UCI "), TEngineDialect::Uci);
    EXPECT_EQ(TEngineDialect::KindFromName("\tuCcI\r\n"), TEngineDialect::Ucci);
    EXPECT_EQ(TEngineDialect::KindFromName("other"), TEngineDialect::Vantor);
    EXPECT_EQ(TEngineDialect::KindFromName(""), TEngineDialect::Vantor);
}

TEST(Dialect, EngineOptionsText)
{
    const std::string text = " UCI_Variant = xiangqi ;Hash=64;;bad;=x; =y;Threads=1;Empty=";
    const std::vector<std::pair<std::string, std::string>> expected
        = {{"UCI_Variant", "xiangqi"}, {"Hash", "64"}, {"Threads", "1"}, {"Empty", ""}};
    EXPECT_EQ(ParseEngineOptions(std::string_view(text)), expected);
    // The same pairs for the controller, which takes them as Qt strings.
    const QList<QPair<QString, QString>> qt = ParseEngineOptions(QString::fromStdString(text));
    ASSERT_EQ(qt.size(), 4);
    EXPECT_EQ(qt[0], qMakePair(QString("UCI_Variant"), QString("xiangqi")));
    EXPECT_EQ(qt[3], qMakePair(QString("Empty"), QString("")));
}

TEST(Dialect, UcciHandshakeThroughTheLinkAndLinesAsTheyCrossed)
{
    TFakeEngineRig rig("on ucci: say id name fake-ucci | say ucciok\n"
                       "on setoption: say info string got it\n"
                       "on go: say info depth 2 score cp 15 pv h2e2 | say bestmove h2e2\n",
        TEngineDialect::Ucci);
    rig.Engine.SetOption("UCI_Variant", "xiangqi", true);
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    EXPECT_TRUE(rig.Raw.contains("ucciok"));
    EXPECT_EQ(rig.Sent.mid(0, 2), (QStringList {"ucci", "setoption UCI_Variant xiangqi"}));
    ASSERT_TRUE(WaitUntil([&] { return rig.Record().size() >= 43; }));
    EXPECT_EQ(rig.Record(), "ucci\nsetoption UCI_Variant xiangqi\nisready\n");
}

TEST(Dialect, UciScoresReachTheDriverWithoutTheUnitWord)
{
    TFakeEngineRig rig(
        "on uci: say uciok\non go: say info depth 2 score cp 15 pv h2e2 | say bestmove (none)\n", TEngineDialect::Uci);
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    rig.Engine.Go(kStartForDialect(), "go wtime 1000 winc 2 btime 1000 binc 2");
    ASSERT_TRUE(rig.WaitReceived("bestmove"));
    EXPECT_TRUE(rig.Received.contains("info depth 2 score 15 pv h2e2"));
    EXPECT_TRUE(rig.Raw.contains("info depth 2 score cp 15 pv h2e2"));
    EXPECT_TRUE(rig.Raw.contains("bestmove (none)"));
    EXPECT_FALSE(rig.Engine.FThinking());
    EXPECT_TRUE(rig.Sent.contains("go wtime 1000 winc 2000 btime 1000 binc 2000")) << rig.Sent.join('|').toStdString();
}

} // namespace
