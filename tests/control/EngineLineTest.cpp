#include "engine/EngineLine.h"
#include "TestPositions.h"

#include <gtest/gtest.h>

namespace {

struct BestMoveCase {
    const char* line;
    const char* moveText;
    const char* move; // "" for none
    const char* ponder; // "" for none
};

void PrintTo(const BestMoveCase& c, std::ostream* os)
{
    *os << c.line;
}

class BestMoveLines : public ::testing::TestWithParam<BestMoveCase> { };

TEST_P(BestMoveLines, ReadTheMoveAndThePrediction)
{
    const BestMoveCase& c = GetParam();
    const TEngineLine line = ParseEngineLine(c.line);
    EXPECT_EQ(line.Kind, TEngineLineKind::BestMove);
    EXPECT_EQ(line.Text, c.line);
    EXPECT_EQ(line.MoveText, c.moveText);
    EXPECT_EQ(line.Move, *c.move ? MoveOf(c.move) : 0);
    EXPECT_EQ(line.Ponder, *c.ponder ? MoveOf(c.ponder) : 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, BestMoveLines,
    ::testing::Values(BestMoveCase {"bestmove h2e2 ponder h9g7", "h2e2", "h2e2", "h9g7"},
        BestMoveCase {"bestmove b0c2", "b0c2", "b0c2", ""},
        // Without the space and a move the line plays nothing.
        BestMoveCase {"bestmove", "", "", ""}, BestMoveCase {"bestmovex h2e2", "", "", ""},
        // The four characters after the keyword are the move; squares off the board are none.
        BestMoveCase {"bestmove h2e2x", "h2e2", "h2e2", ""},
        BestMoveCase {"bestmove z9z9 ponder a0a1", "z9z9", "", "a0a1"}, BestMoveCase {"bestmove h2e", "h2e", "", ""},
        BestMoveCase {"bestmove a0a1 ponder", "a0a1", "a0a1", ""}));

TEST(EngineLines, KindsAndTheEngineName)
{
    EXPECT_EQ(ParseEngineLine("uciok").Kind, TEngineLineKind::UciOk);
    EXPECT_EQ(ParseEngineLine("readyok").Kind, TEngineLineKind::ReadyOk);
    EXPECT_EQ(ParseEngineLine("info depth 3 score 5 pv h2e2").Kind, TEngineLineKind::Info);
    EXPECT_EQ(ParseEngineLine("option name Hash type spin").Kind, TEngineLineKind::Other);
    EXPECT_EQ(ParseEngineLine("").Kind, TEngineLineKind::Other);
    const TEngineLine id = ParseEngineLine("id name  vantor 0.1 ");
    EXPECT_EQ(id.Kind, TEngineLineKind::IdName);
    EXPECT_EQ(id.Name, "vantor 0.1");
}

} // namespace
