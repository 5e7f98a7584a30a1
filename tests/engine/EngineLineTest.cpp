// Engine lines read once into typed records.
#include "engine/EngineLine.h"

#include "rules/ccPosition.h"

#include <gtest/gtest.h>

namespace {

// Expected codes come from TccPosition itself, so the table does not depend on how a move is
// packed into an int.
int Move(const char* iccs)
{
    return TccPosition::IccsToMove(iccs);
}

// The best move and the ponder move are read separately: "bestmove z9z9 ponder a0a1" gives Move 0
// but keeps a0a1 as Ponder. The keyword is matched as a prefix for the kind only, so "bestmovex
// h2e2" is a BestMove without any move.
TEST(EngineLine, KindAndFields)
{
    // In move and ponder 0 means none, and name is filled only for an "id name" line.
    struct Case {
        const char* text;
        TEngineLineKind kind;
        const char* moveText;
        int move;
        int ponder;
        const char* name;
    } cases[] = {
        {"bestmove h2e2 ponder h9g7", TEngineLineKind::BestMove, "h2e2", Move("h2e2"), Move("h9g7"), ""},
        {"bestmove b0c2", TEngineLineKind::BestMove, "b0c2", Move("b0c2"), 0, ""},
        {"bestmove", TEngineLineKind::BestMove, "", 0, 0, ""},
        {"bestmove  h2e2", TEngineLineKind::BestMove, "h2e2", Move("h2e2"), 0, ""},
        {"bestmovex h2e2", TEngineLineKind::BestMove, "", 0, 0, ""},
        {"bestmove z9z9 ponder a0a1", TEngineLineKind::BestMove, "z9z9", 0, Move("a0a1"), ""},
        // The word after the keyword is the move: all of it, or no move.
        {"bestmove h2e2x", TEngineLineKind::BestMove, "h2e2x", 0, 0, ""},
        {"bestmove h2e", TEngineLineKind::BestMove, "h2e", 0, 0, ""},
        {"bestmove a0a1 ponder", TEngineLineKind::BestMove, "a0a1", Move("a0a1"), 0, ""},
        {"bestmove a-1a0", TEngineLineKind::BestMove, "a-1a0", 0, 0, ""},
        {"bestmove (none)", TEngineLineKind::BestMove, "(none)", 0, 0, ""},
        {"info depth 3 score 12 pv h2e2", TEngineLineKind::Info, "", 0, 0, ""},
        {"uciok", TEngineLineKind::UciOk, "", 0, 0, ""},
        {"readyok", TEngineLineKind::ReadyOk, "", 0, 0, ""},
        {"id name  Fairy-Stockfish 11.1 \t", TEngineLineKind::IdName, "", 0, 0, "Fairy-Stockfish 11.1"},
        {"id author someone", TEngineLineKind::Other, "", 0, 0, ""},
        {"option name Hash type spin", TEngineLineKind::Other, "", 0, 0, ""},
        {"", TEngineLineKind::Other, "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const TEngineLine line = ParseEngineLine(c.text);
        EXPECT_EQ(line.Kind, c.kind) << c.text;
        // Text is the line unchanged. The "id name" row shows the difference: Text keeps the
        // double blank and the trailing tab, while Name has them trimmed.
        EXPECT_EQ(line.Text, c.text);
        // The word is kept even when it is no move, so "(none)" can be told from a bare
        // "bestmove", though both give Move 0.
        EXPECT_EQ(line.MoveText, c.moveText) << c.text;
        EXPECT_EQ(line.Move, c.move) << c.text;
        EXPECT_EQ(line.Ponder, c.ponder) << c.text;
        EXPECT_EQ(line.Name, c.name) << c.text;
    }
}

} // namespace
