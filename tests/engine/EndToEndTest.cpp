// The link with real engines: vantor in its own dialect, fairy-stockfish in UCCI.
#include "EngineTestSupport.h"

#include "rules/ccPosition.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

const char* kFairy = "/usr/games/fairy-stockfish";

struct TRealRig {
    CEngine Engine;
    std::vector<TEngineLine> Lines;
    explicit TRealRig(TEngineDialect::TKind kind)
    {
        Engine.SetDialect(kind);
        Engine.OnEngineOutput
            = [this](CEngine*, const TEngineBatch& b) { Lines.insert(Lines.end(), b.Lines.begin(), b.Lines.end()); };
    }
    // The next bestmove after the lines seen so far.
    std::optional<TEngineLine> WaitBest(int ms = 20000)
    {
        const size_t from = Lines.size();
        std::optional<TEngineLine> best;
        WaitUntil(
            [&] {
                for (size_t i = from; i < Lines.size() && !best; ++i)
                    if (Lines[i].Kind == TEngineLineKind::BestMove)
                        best = Lines[i];
                return best.has_value();
            },
            ms);
        return best;
    }
};

bool Legal(const std::string& fen, int move)
{
    TccPosition pos;
    pos.LoadFen(fen);
    return move != 0 && pos.IsLegalMove(SrcOf(move), DstOf(move));
}

TEST(EndToEnd, VantorSearchesAndStops)
{
    TRealRig rig(TEngineDialect::Vantor);
    rig.Engine.SetOption("Ponder", "true", true);
    ASSERT_TRUE(rig.Engine.LoadEngine(VANTOR_PROGRAM, QFileInfo(VANTOR_PROGRAM).absolutePath()));
    ASSERT_TRUE(WaitUntil([&] { return rig.Engine.FReady() && rig.Engine.FUciOk(); }));
    EXPECT_TRUE(rig.Engine.EngineName().startsWith("vantor"));
    rig.Engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2", "go depth 4");
    const auto best = rig.WaitBest();
    ASSERT_TRUE(best);
    EXPECT_TRUE(Legal("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", best->Move)) << best->Text;
    rig.Engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", "go infinite");
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(rig.Engine.FThinking());
    rig.Engine.Stop();
    const auto stopped = rig.WaitBest(5000);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(Legal(TccPosition::StartFen, stopped->Move)) << stopped->Text;
    EXPECT_FALSE(rig.Engine.FThinking());
}

TEST(EndToEnd, FairyStockfishInUcci)
{
    if (!QFileInfo::exists(kFairy))
        GTEST_SKIP() << "fairy-stockfish is not installed";
    TRealRig rig(TEngineDialect::Ucci);
    rig.Engine.SetOption("UCI_Variant", "xiangqi", true);
    ASSERT_TRUE(rig.Engine.LoadEngine(kFairy, QDir::tempPath()));
    ASSERT_TRUE(WaitUntil([&] { return rig.Engine.FReady() && rig.Engine.FUciOk(); }));
    rig.Engine.NewGame();
    rig.Engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2",
        "go wtime 3000 winc 0 btime 3000 binc 0");
    const auto best = rig.WaitBest();
    ASSERT_TRUE(best);
    EXPECT_TRUE(Legal("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", best->Move)) << best->Text;
    bool scored = false;
    for (const TEngineLine& l : rig.Lines)
        if (l.Text.rfind("info depth", 0) == 0 && l.Text.find(" score ") != std::string::npos
            && l.Text.find(" cp ") == std::string::npos)
            scored = true;
    EXPECT_TRUE(scored) << "scores reach the driver without the unit word";
    // A mated side gets the bare word.
    rig.Engine.Go("fen 3k5/2R6/3R5/9/9/9/9/9/9/4K4 b - - 0 1", "go depth 3");
    const auto mated = rig.WaitBest();
    ASSERT_TRUE(mated);
    EXPECT_EQ(mated->Text, "bestmove");
    EXPECT_TRUE(mated->MoveText.empty());
}

} // namespace
