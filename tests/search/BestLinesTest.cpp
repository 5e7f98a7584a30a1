#include "search/BestLines.h"
#include "TestPositions.h"

#include "rules/Gbk.h"

#include <gtest/gtest.h>

namespace {

// Reads engine lines from the start position (red to move) into the table, in order.
struct TTable {
    TccPosition Game;
    TPvLines Parser {Game};
    TBestLines Lines;

    explicit TTable(int count, const std::string& fen = TccPosition::StartFen)
    {
        Game.LoadFen(fen);
        Lines.SetCount(count);
    }
    void Read(const std::vector<std::string>& lines)
    {
        for (const std::string& l : lines)
            if (Parser.ParseLine(l, false, 0, 0, Game.m_Side == 0))
                Lines.Take(Parser.CurrentLine, Parser.Fen);
    }
    // "rank:depth:score:first move" of each row.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> out;
        for (const TBestLine& row : Lines.Rows())
            out.push_back(std::to_string(row.Line.MultiPv) + ":" + std::to_string(row.Line.Depth) + ":"
                + ScoreText(row.Line) + ":" + (row.Line.Moves.empty() ? "" : row.Line.Moves.front()));
        return out;
    }
};

// fairy-stockfish 11.1 under ucci, MultiPV 2, from the start position (its own words).
const std::vector<std::string> kFairyStockfish = {
    "info depth 5 seldepth 5 multipv 1 score cp 289 nodes 2599 nps 236272 tbhits 0 time 11 pv c0e2 b7b5 h0g2",
    "info depth 5 seldepth 5 multipv 2 score cp 270 nodes 2599 nps 236272 tbhits 0 time 11 pv b0a2 b7b3 h0g2 d9e8 b2e2",
    "info depth 6 seldepth 7 multipv 1 score cp 266 nodes 5332 nps 266600 tbhits 0 time 20 pv b2c2 d9e8 c2c6 h9g7 h0g2",
    "info depth 6 seldepth 6 multipv 2 score cp 252 nodes 5332 nps 266600 tbhits 0 time 20 pv c0e2 b9c7 b2c2 c7e8 h0g2 "
    "h7c7",
};

TEST(BestLines, EachRankKeepsItsNewestLine)
{
    TTable t(2);
    t.Read(kFairyStockfish);
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:6:266:b2c2", "2:6:252:c0e2"}));
    const TBestLine& first = t.Lines.Rows().front();
    EXPECT_EQ(GbkToUtf8(first.Line.Variation), "炮八平七 士４进５ 炮七进四 马８进７ 马二进三 ");
    ASSERT_TRUE(first.Line.Nodes.has_value());
    EXPECT_EQ(*first.Line.Nodes, 5332u);
    EXPECT_EQ(first.Fen, t.Game.GetFen());
    EXPECT_TRUE(first.RedToMove);
}

TEST(BestLines, RanksComeInAnyOrderAndAreShownInOrder)
{
    TTable t(3);
    t.Read({
        "info depth 4 multipv 3 score 58 pv g3g4 h9g7",
        "info depth 4 multipv 1 score 107 pv h2e2 h9g7",
        "info depth 5 multipv 1 score 113 pv h2e2 b7c7",
    });
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:5:113:h2e2", "3:4:58:g3g4"})) << "no gap for the missing rank";
    t.Read({"info depth 5 multipv 2 score 85 upperbound pv b0c2 h9g7"});
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:5:113:h2e2", "2:5:85?:b0c2", "3:4:58:g3g4"}));
}

TEST(BestLines, AFailedLowBoundWithoutMovesKeepsTheRanksLine)
{
    // As vantor sends them with MultiPV 3: aspiration failures at depth 6 before its lines.
    TTable t(3);
    t.Read({"info depth 5 multipv 1 score 75 time 8 nodes 11277 nps 1409625 pv h2e2 h9g7 h0g2",
        "info depth 5 multipv 2 score 63 time 8 nodes 11277 nps 1409625 pv b2e2 b7e7 h0g2 g6g5 c3c4",
        "info depth 6 multipv 1 score 33 upperbound time 12 nodes 19489 nps 1624083 pv",
        "info depth 6 multipv 2 score 33 upperbound time 14 nodes 21554 nps 1539571 pv"});
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:5:75:h2e2", "2:5:63:b2e2"}));
    t.Read({"info depth 6 multipv 1 score 45 time 18 nodes 29066 nps 1614777 pv b2e2 b7e7 b0c2 h9g7 a0b0 g6g5",
        "info depth 6 multipv 2 score 40 time 18 nodes 29066 nps 1614777 pv b0a2 h7e7 b2e2 e7e3 d0e1 b7e7 a0b0 e3a3",
        "info depth 6 multipv 3 score 23 time 18 nodes 29066 nps 1614777 pv g3g4 b7e7 b2e2 h9g7 c3c4 a9a8"});
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:6:45:b2e2", "2:6:40:b0a2", "3:6:23:g3g4"}));
}

TEST(BestLines, AMoveThatChangesRankLeavesNoStaleCopyBehind)
{
    TTable t(3);
    t.Read({"info depth 8 multipv 1 score 40 pv h2e2", "info depth 8 multipv 2 score 30 pv b2e2",
        "info depth 8 multipv 3 score 20 pv h0g2"});
    // Depth 9 finds the second move best: until rank 2 comes, it stands alone.
    t.Read({"info depth 9 multipv 1 score 45 pv b2e2 h9g7"});
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:9:45:b2e2", "3:8:20:h0g2"}));
    t.Read({"info depth 9 multipv 2 score 35 pv h2e2", "info depth 9 multipv 3 score 25 pv h0g2"});
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:9:45:b2e2", "2:9:35:h2e2", "3:9:25:h0g2"}));
    EXPECT_EQ(ArrowsOfLines(t.Lines.Rows()).size(), 3u);
}

TEST(BestLines, LinesWithoutARankAreTheFirstAndRanksAboveTheCountAreNotKept)
{
    TTable t(2);
    t.Read({"info depth 9 score 35 time 1234 nodes 100 pv h2e2 h9g7", "info depth 9 multipv 3 score 10 pv b0c2"});
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:9:35:h2e2"}));
}

TEST(BestLines, LinesAboveANewCountDisappear)
{
    TTable t(5);
    t.Read({"info depth 3 multipv 1 score 20 pv h2e2", "info depth 3 multipv 2 score 10 pv b2e2",
        "info depth 3 multipv 4 score 5 pv b0c2"});
    ASSERT_EQ(t.Lines.Rows().size(), 3u);
    t.Lines.SetCount(2);
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:3:20:h2e2", "2:3:10:b2e2"}));
    t.Lines.SetCount(0);
    EXPECT_EQ(t.Lines.Count(), 1) << "at least one line";
    EXPECT_EQ(t.Rows(), (std::vector<std::string> {"1:3:20:h2e2"}));
    t.Lines.SetCount(9);
    EXPECT_EQ(t.Lines.Count(), TBestLines::kMaxCount);
}

TEST(BestLines, TheMoversScoreTurnsWithTheSideToMove)
{
    const std::string afterCannon = PlayMoves(TccPosition::StartFen, {"h2e2"}).GetFen();
    TTable t(1, afterCannon);
    // Black to move: the engine's 30 is black's, shown -30 from red's side.
    t.Read({"info depth 7 score 30 pv h9g7"});
    ASSERT_EQ(t.Lines.Rows().size(), 1u);
    EXPECT_EQ(ScoreText(t.Lines.Rows()[0].Line), "-30");
    EXPECT_EQ(MoverScoreText(t.Lines.Rows()[0]), "30");
    t.Read({"info depth 8 score mate 2 lowerbound pv h9g7"});
    EXPECT_EQ(MoverScoreText(t.Lines.Rows()[0]), "mate 2?");
}

TEST(BestLines, ArrowsAreGradedByRankAndScore)
{
    TTable t(3);
    t.Read({"info depth 8 multipv 1 score 40 pv h2e2 h9g7", "info depth 8 multipv 2 score 35 pv b2e2",
        "info depth 8 multipv 3 score -200 pv a3a4", "info depth 8 multipv 4 score -900 pv i3i4"});
    const std::vector<TLineArrow> arrows = ArrowsOfLines(t.Lines.Rows());
    ASSERT_EQ(arrows.size(), 3u);
    EXPECT_EQ(arrows[0].From, SrcOf(TccPosition::IccsToMove("h2e2")));
    EXPECT_EQ(arrows[0].To, DstOf(TccPosition::IccsToMove("h2e2")));
    EXPECT_EQ(arrows[0].Strength, 100);
    EXPECT_GT(arrows[0].Strength, arrows[1].Strength);
    EXPECT_GT(arrows[1].Strength, arrows[2].Strength) << "a line far behind is fainter";
    EXPECT_GT(arrows[2].Strength, 0);
    for (const TLineArrow& a : arrows)
        EXPECT_EQ(a.Strength % 5, 0) << "small changes of score move no arrow";
    // A score a few centipawns away gives the same arrows: the board is not painted again.
    t.Read({"info depth 9 multipv 2 score 37 pv b2e2"});
    EXPECT_EQ(ArrowsOfLines(t.Lines.Rows())[1].Strength, arrows[1].Strength);
    t.Lines.Clear();
    t.Read({"info depth 9 multipv 1 score 50 pv", "info depth 9 multipv 2 score 40 pv b2e2"});
    EXPECT_EQ(ArrowsOfLines(t.Lines.Rows()).size(), 1u) << "a line without moves has no arrow";
}

} // namespace
