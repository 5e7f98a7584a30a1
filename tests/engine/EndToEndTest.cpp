// The link with real engines: vantor in its own dialect, fairy-stockfish in
// UCI (ranks 1 to 10) and in UCCI.
#include "EngineTestSupport.h"

#include "rules/ccPosition.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <sstream>

namespace {

// The tests that load this program look for the file first and skip themselves when it is absent.
const char* kFairy = "/usr/games/fairy-stockfish";

// The output handler captures this, so a rig has to stay at the address where it was built. Lines
// grows for the whole life of the rig and is not cleared between searches, so code that wants one
// search's output notes Lines.size() first.
struct TRealRig {
    CEngine Engine;
    std::vector<TEngineLine> Lines;
    explicit TRealRig(TEngineDialect::TKind kind)
    {
        // The dialect and the handler are set here, before a test can call LoadEngine, so no
        // output can arrive without a place to go.
        Engine.SetDialect(kind);
        Engine.OnEngineOutput
            = [this](CEngine*, const TEngineBatch& b) { Lines.insert(Lines.end(), b.Lines.begin(), b.Lines.end()); };
    }
    // The next bestmove after the lines seen so far.
    std::optional<TEngineLine> WaitBest(int ms = 20000)
    {
        // A bestmove already in Lines at this point is passed over. Call this straight after Go or
        // Stop: if something else collects the answer first, the wait runs its full time and
        // returns nullopt.
        const size_t from = Lines.size();
        std::optional<TEngineLine> best;
        WaitUntil(
            [&] {
                // Each check scans again from the mark, and !best ends the scan at the first
                // match. best holds a copy because Lines may reallocate as more output comes in.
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
    // Code 0 stands for no move, so it is refused before it is split into squares.
    return move != 0 && pos.IsLegalMove(SrcOf(move), DstOf(move));
}

TEST(EndToEnd, VantorSearchesAndStops)
{
    TRealRig rig(TEngineDialect::Vantor);
    rig.Engine.SetOption("Ponder", "true", true);
    ASSERT_TRUE(rig.Engine.LoadEngine(VANTOR_PROGRAM, QFileInfo(VANTOR_PROGRAM).absolutePath()));
    // LoadEngine returning true does not end the handshake here; the test goes on only when both
    // flags are up.
    ASSERT_TRUE(WaitUntil([&] { return rig.Engine.FReady() && rig.Engine.FUciOk(); }));
    EXPECT_TRUE(rig.Engine.EngineName().startsWith("vantor"));
    rig.Engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2", "go depth 4");
    const auto best = rig.WaitBest();
    ASSERT_TRUE(best);
    // After h2e2 the rank 1C5C1 reads 1C2C4 and Black is to move. The answer has to be legal on
    // that board, not on the one in the FEN that was sent.
    EXPECT_TRUE(Legal("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", best->Move)) << best->Text;
    rig.Engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", "go infinite");
    // A condition that never holds turns WaitUntil into a 200 ms pause. The search has no limit of
    // its own, so the engine must still be thinking afterwards.
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(rig.Engine.FThinking());
    rig.Engine.Stop();
    // WaitBest takes its mark after Stop() has returned, so the test counts on the answer arriving
    // later and not inside Stop().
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
    // One matching line is enough. A UCI score reads "score cp 12"; in this dialect the number
    // comes right after "score".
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

// The first move of each principal variation in lines, as codes.
std::vector<int> PvFirstMoves(const std::vector<TEngineLine>& lines, size_t from)
{
    std::vector<int> moves;
    for (size_t i = from; i < lines.size(); ++i) {
        // The blank before "pv" keeps "multipv 1" from matching. In "info depth 3 score 12 pv
        // h2e2" the four characters of " pv " are skipped and h2e2 is the first word.
        const size_t pv = lines[i].Text.find(" pv ");
        if (lines[i].Kind != TEngineLineKind::Info || pv == std::string::npos)
            continue;
        std::istringstream words(lines[i].Text.substr(pv + 4));
        std::string first;
        words >> first;
        // A word that is no move is not dropped here; the caller tests the code for 0, so a broken
        // line fails the test.
        moves.push_back(TccPosition::IccsToMove(first));
    }
    return moves;
}

TEST(EndToEnd, FairyStockfishPlaysShortGamesInBothDialects)
{
    if (!QFileInfo::exists(kFairy))
        GTEST_SKIP() << "fairy-stockfish is not installed";
    struct Case {
        TEngineDialect::TKind kind;
    } cases[] = {{TEngineDialect::Uci}, {TEngineDialect::Ucci}};
    for (const Case& c : cases) {
        TRealRig rig(c.kind);
        // The option lines in OptionSpecTest.cpp show chess as the default variant in UCI and
        // xiangqi in UCCI, so the UCI round depends on this setting.
        rig.Engine.SetOption("UCI_Variant", "xiangqi", true);
        ASSERT_TRUE(rig.Engine.LoadEngine(kFairy, QDir::tempPath())) << c.kind;
        ASSERT_TRUE(WaitUntil([&] { return rig.Engine.FReady() && rig.Engine.FUciOk(); })) << c.kind;
        rig.Engine.NewGame();
        // Both sides played by the engine, every move checked by the rules.
        TccPosition game;
        game.LoadFen(TccPosition::StartFen);
        int plies = 0;
        // A mate ends the loop early and leaves plies below 16, which the check after the loop
        // reports.
        for (; plies < 16 && !game.IsMated(); ++plies) {
            // Taken before Go, so that PvFirstMoves sees the info lines of this search and none
            // from earlier plies.
            const size_t from = rig.Lines.size();
            rig.Engine.Go(QString::fromStdString(game.GetEngineFen()), "go depth 3");
            const auto best = rig.WaitBest();
            ASSERT_TRUE(best) << c.kind << " ply " << plies;
            // A fatal check, because the move is played on game below and an illegal one would
            // spoil all later plies.
            ASSERT_TRUE(best->Move != 0 && game.IsLegalMove(SrcOf(best->Move), DstOf(best->Move)))
                << c.kind << " ply " << plies << ": " << best->Text;
            const std::vector<int> pv = PvFirstMoves(rig.Lines, from);
            EXPECT_FALSE(pv.empty()) << c.kind << " ply " << plies;
            for (const int move : pv)
                EXPECT_TRUE(move != 0 && game.IsLegalMove(SrcOf(move), DstOf(move)))
                    << c.kind << " ply " << plies << ": a search line starts with an illegal move";
            if (best->Ponder != 0) {
                // The ponder move is the other side's reply, so it is legal only after the best
                // move. A copy is used to try it.
                TccPosition after = game;
                after.AppendMove(best->Move);
                EXPECT_TRUE(after.IsLegalMove(SrcOf(best->Ponder), DstOf(best->Ponder))) << best->Text;
            }
            // Played last: the best move and the search lines above are judged on the position
            // before it.
            game.AppendMove(best->Move);
        }
        EXPECT_EQ(plies, 16) << c.kind << ": no side is mated this soon";
    }
}

} // namespace
