// The link with real engines: vantor in its own dialect, fairy-stockfish in UCCI.
#include "EngineTestSupport.h"

#include "rules/ccPosition.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

struct TRealRig {
    CEngine Engine;
    QStringList Lines;
    explicit TRealRig(TEngineDialect::TKind kind)
    {
        Engine.SetDialect(kind);
        Engine.OnEngineOutput = [this](CEngine*, const TEngineBatch& b) { Lines << b.Lines; };
    }
    QString WaitBest(int ms = 20000)
    {
        const int from = Lines.size();
        QString best;
        WaitUntil([&] {
            for (int i = from; i < Lines.size(); ++i)
                if (Lines[i].startsWith("bestmove"))
                    best = Lines[i];
            return !best.isEmpty();
        }, ms);
        return best;
    }
};

bool Legal(const std::string& fen, const QString& best)
{
    TccPosition pos;
    pos.LoadFen(fen);
    const QString m = best.section(' ', 1, 1);
    if (m.size() != 4)
        return false;
    const int s = (12 - (m[1].toLatin1() - '0')) * 16 + (m[0].toLatin1() - 'a' + 3);
    const int d = (12 - (m[3].toLatin1() - '0')) * 16 + (m[2].toLatin1() - 'a' + 3);
    return pos.IsLegalMove(s, d);
}

TEST(EndToEnd, VantorSearchesAndStops)
{
    TRealRig rig(TEngineDialect::Vantor);
    rig.Engine.SetOption("Ponder", "true", true);
    ASSERT_TRUE(rig.Engine.LoadEngine(VANTOR_PROGRAM, QFileInfo(VANTOR_PROGRAM).absolutePath()));
    ASSERT_TRUE(WaitUntil([&] { return rig.Engine.FReady() && rig.Engine.FUciOk(); }));
    EXPECT_TRUE(rig.Engine.EngineName().startsWith("vantor"));
    rig.Engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2", "go depth 4");
    const QString best = rig.WaitBest();
    EXPECT_TRUE(Legal("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", best)) << best.toStdString();
    rig.Engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", "go infinite");
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(rig.Engine.FThinking());
    rig.Engine.Stop();
    EXPECT_TRUE(Legal(TccPosition::StartFen, rig.WaitBest(5000)));
    EXPECT_FALSE(rig.Engine.FThinking());
}

TEST(EndToEnd, FairyStockfishInUcci)
{
    const QString fairy = QFileInfo::exists("/usr/games/fairy-stockfish") ? "/usr/games/fairy-stockfish" : "";
    if (fairy.isEmpty())
        GTEST_SKIP() << "fairy-stockfish is not installed";
    TRealRig rig(TEngineDialect::Ucci);
    rig.Engine.SetOption("UCI_Variant", "xiangqi", true);
    ASSERT_TRUE(rig.Engine.LoadEngine(fairy, QDir::tempPath()));
    ASSERT_TRUE(WaitUntil([&] { return rig.Engine.FReady() && rig.Engine.FUciOk(); }));
    rig.Engine.NewGame();
    rig.Engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2",
                  "go wtime 3000 winc 0 btime 3000 binc 0");
    const QString best = rig.WaitBest();
    EXPECT_TRUE(Legal("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", best)) << best.toStdString();
    bool scored = false;
    for (const QString& l : rig.Lines)
        if (l.startsWith("info depth") && l.contains(" score ") && !l.contains(" cp "))
            scored = true;
    EXPECT_TRUE(scored) << "scores reach the driver without the unit word";
    // A mated side gets the bare word.
    rig.Engine.Go("fen 3k5/2R6/3R5/9/9/9/9/9/9/4K4 b - - 0 1", "go depth 3");
    EXPECT_EQ(rig.WaitBest(), "bestmove");
}

} // namespace
