// The search-line panel and the replay of a line, without a window around them.
#include "ui/SearchLinePanel.h"

#include "board/ccBoard.h"
#include "rules/Gbk.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace {

TShownScore Cp(int64_t value, TScoreBound bound = TScoreBound::Exact)
{
    return {false, value, bound};
}

TShownScore Mate(int64_t moves)
{
    return {true, moves, TScoreBound::Exact};
}

TPvLine Line(int depth, std::optional<TShownScore> score, std::optional<int64_t> timeMs, const char* variation,
    std::vector<std::string> moves)
{
    TPvLine line;
    line.Depth = depth;
    line.Score = score;
    line.TimeMs = timeMs;
    line.Variation = Utf8ToGbk(variation);
    line.Moves = std::move(moves);
    return line;
}

QStringList RowCells(const QTableWidget* table, int row)
{
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << table->item(row, c)->text();
    return cells;
}

TEST(SearchLinePanel, NewestLineOnTopWithItsKindDepthScoreTimeAndMoves)
{
    TSearchLinePanel panel;
    EXPECT_EQ(panel.windowTitle(), "思考细节");
    // The kind is the mode the line came in: 1 thinking, 2 pondering, 3 analysing, 4 demonstrating.
    panel.AddLine(
        TGameMode::Pondering, Line(5, Cp(35), 120, "炮二平五 马８进７ ", {"h2e2", "h9g7"}), TccPosition::StartFen);
    panel.AddLine(TGameMode::Analyzing, Line(64, Mate(3), 1500, "", {}), TccPosition::StartFen);
    panel.AddLine(TGameMode::Demo, Line(7, Cp(-2, TScoreBound::Lower), 2000, "", {}), TccPosition::StartFen);
    const QTableWidget* table = panel.Table();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(RowCells(table, 2), (QStringList {"后台", "5", "35", "0.12", "炮二平五 马８进７ "}));
    EXPECT_EQ(RowCells(table, 1), (QStringList {"分析", "0", "mate 3", "1.50", ""})) << "depth 64 is no depth";
    EXPECT_EQ(RowCells(table, 0)[0], "前台");
    EXPECT_EQ(RowCells(table, 0)[2], "-2?");
    panel.AddLine(TGameMode::Pondering, Line(8, Mate(-4), 5, "", {}), TccPosition::StartFen);
    EXPECT_EQ(RowCells(table, 0), (QStringList {"后台", "8", "mate -4", "0.00", ""}));
    panel.AddLine(TGameMode::Pondering, Line(2, std::nullopt, std::nullopt, "", {}), TccPosition::StartFen);
    EXPECT_EQ(RowCells(table, 0), (QStringList {"后台", "2", "", "", ""})) << "no score and no time: empty cells";
    panel.Clear();
    EXPECT_EQ(table->rowCount(), 0);
}

TEST(SearchLinePanel, TheVariationTakesTheFreeWidthAndItsRowsFollowAResize)
{
    TSearchLinePanel panel;
    const std::string moves
        = "炮二平五 马８进７ 马二进三 车９平８ 车一平二 马２进３ 兵七进一 卒７进１ 车二进六 炮８平９ "
          "车二平三 炮９退１ 马八进七 士４进５ 炮八平九 象３进５";
    panel.AddLine(TGameMode::Thinking, Line(9, Cp(30), 1000, moves.c_str(), {}), TccPosition::StartFen);
    QTableWidget* table = panel.Table();
    int fixed = 0;
    for (int c = 0; c < 4; ++c)
        fixed += table->columnWidth(c);
    struct TCase {
        int Width;
        bool Narrow; // the panel too narrow for the least variation width: the table scrolls sideways
    };
    int lastHeight = 0;
    for (const TCase& c : {TCase {1200, false}, TCase {700, false}, TCase {250, true}}) {
        panel.resize(c.Width, 300);
        panel.show();
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
        const int free = table->viewport()->width() - fixed;
        if (c.Narrow)
            EXPECT_EQ(table->columnWidth(4), 150) << c.Width;
        else
            EXPECT_EQ(table->columnWidth(4), free) << c.Width << ": the variation takes the free width";
        const int height = table->rowHeight(0);
        EXPECT_GT(height, lastHeight) << c.Width << ": a narrower column, a higher row";
        lastHeight = height;
    }
    // Sixteen moves of four characters: a line a character would be 64 lines, a move a line 16.
    EXPECT_LT(lastHeight, 16 * table->fontMetrics().lineSpacing()) << "never a character a line";
}

TEST(SearchLinePanel, CopiesTheChosenRowsOrAllRows)
{
    TSearchLinePanel panel;
    panel.PrepareMenu();
    EXPECT_FALSE(panel.CopyAllAction()->isEnabled()) << "nothing to copy";
    EXPECT_FALSE(panel.CopySelectedAction()->isEnabled());
    panel.AddLine(TGameMode::Pondering, Line(3, Cp(10), 10, "a", {"h2e2"}), TccPosition::StartFen);
    panel.AddLine(TGameMode::Pondering, Line(4, Cp(12), 20, "b", {"h2e2"}), TccPosition::StartFen);
    panel.AddLine(TGameMode::Pondering, Line(5, Cp(14), 30, "c", {"h2e2"}), TccPosition::StartFen);
    panel.Table()->setCurrentCell(-1, -1);
    panel.Table()->clearSelection();
    panel.PrepareMenu();
    EXPECT_TRUE(panel.CopyAllAction()->isEnabled());
    EXPECT_FALSE(panel.CopySelectedAction()->isEnabled()) << "no row chosen";
    panel.Table()->selectRow(2);
    panel.PrepareMenu();
    EXPECT_TRUE(panel.CopySelectedAction()->isEnabled());
    panel.CopySelectedAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "后台\t3\t10\t0.01\ta");
    panel.CopyAllAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "后台\t5\t14\t0.03\tc\n后台\t4\t12\t0.02\tb\n后台\t3\t10\t0.01\ta");
}

TEST(SearchLinePanel, ADoubleClickAsksForTheRowsLine)
{
    TSearchLinePanel panel;
    const char* blackToMove = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b";
    panel.AddLine(TGameMode::Idle, Line(3, Cp(10), 10, "", {"h2e2"}), TccPosition::StartFen);
    panel.AddLine(TGameMode::Idle, Line(4, Cp(12), 20, "", {"h7e7"}), blackToMove);
    QSignalSpy chosen(&panel, &TSearchLinePanel::LineChosen);
    emit panel.Table()->cellDoubleClicked(1, 3);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][1].toString(), TccPosition::StartFen) << "the older line, from its own position";
    emit panel.Table()->cellDoubleClicked(0, 0);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen[1][1].toString(), blackToMove);
    panel.ChooseRow(7);
    EXPECT_EQ(chosen.count(), 2) << "no such row";
}

TEST(PvReplayPanel, ShowsTheLineAndTheBoardAfterTheChosenMove)
{
    TPvReplayPanel panel(nullptr);
    EXPECT_EQ(panel.windowTitle(), "主要变例");
    EXPECT_TRUE(panel.isFloating());
    EXPECT_FALSE(panel.isVisible()) << "hidden until a line is chosen";
    EXPECT_EQ(panel.Place(), QPoint(300, 80)) << "its first place";
    panel.SetPlace(QPoint(123, 45));
    panel.ShowLine(Line(9, Cp(35), 1200, "", {"h2e2", "h9g7", "h2h2", "b0c2"}), TccPosition::StartFen);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), QPoint(123, 45)) << "shown where it was placed";
    EXPECT_EQ(panel.windowTitle(), "主要变例:层数=9,分数=35,时间=1.20");
    QTableWidget* moves = panel.MoveList();
    EXPECT_EQ(moves->horizontalHeaderItem(0)->text(), "回合数");
    EXPECT_EQ(moves->horizontalHeaderItem(1)->text(), "着法");
    EXPECT_EQ(moves->columnWidth(0), 56);
    EXPECT_EQ(moves->columnWidth(1), 75);
    ASSERT_EQ(moves->rowCount(), 3) << "up to the first illegal move";
    const QStringList rows[] = {{"", "开始局面"}, {"1", "炮二平五"}, {"", "马８进７"}};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(QStringList({moves->item(r, 0)->text(), moves->item(r, 1)->text()}), rows[r]) << r;
    EXPECT_EQ(moves->currentRow(), 2);
    const TccPosition& game = panel.Game();
    EXPECT_EQ(panel.Board()->BoardPieces, game.m_MoveList[2].Pieces) << "the board after the last move";
    EXPECT_EQ(panel.Board()->MoveTo, game.m_MoveList[2].DstSq);
    // "复制局面" copies the focused entry's position.
    panel.CopyPositionAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), game.GetFenAt(2));
    moves->setCurrentCell(0, 1);
    EXPECT_EQ(panel.Board()->BoardPieces, game.m_MoveList[0].Pieces) << "the start of the line";
    EXPECT_EQ(panel.Board()->MoveFrom, 0);
    panel.CopyPositionAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), std::string(TccPosition::StartFen));
    // A line whose position cannot be read changes nothing.
    panel.ShowLine(Line(1, Cp(0), 0, "", {"a0a1"}), "no-position");
    EXPECT_EQ(moves->rowCount(), 3);
    panel.SetReverse(true);
    EXPECT_TRUE(panel.Board()->Reverse());
}

} // namespace

namespace {

TBestLine Best(int rank, int depth, int64_t red, const char* variation, std::vector<std::string> moves,
    bool redToMove = true, std::optional<uint64_t> nodes = std::nullopt)
{
    TBestLine row;
    row.Line = Line(depth, Cp(red), 2340, variation, std::move(moves));
    row.Line.MultiPv = rank;
    row.Line.Nodes = nodes;
    row.Fen = redToMove ? TccPosition::StartFen : "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b";
    row.RedToMove = redToMove;
    return row;
}

TEST(SearchLinePanel, BestLinesAreRowsFilledInPlace)
{
    TSearchLinePanel panel;
    const QTableWidget* best = panel.BestTable();
    panel.ShowBestLines({Best(1, 9, 40, "炮二平五 马８进７ ", {"h2e2", "h9g7"}, true, 8500),
        Best(2, 9, 25, "马二进三 ", {"h0g2"}, true, 1234567), Best(3, 8, -10, "兵七进一 ", {"c3c4"}, true, 45600000)});
    ASSERT_EQ(best->rowCount(), 3);
    EXPECT_EQ(RowCells(best, 0), (QStringList {"1", "9", "40", "40", "2.34", "8500", "炮二平五 马８进７"}));
    EXPECT_EQ(RowCells(best, 1), (QStringList {"2", "9", "25", "25", "2.34", "1234K", "马二进三"}));
    EXPECT_EQ(RowCells(best, 2), (QStringList {"3", "8", "-10", "-10", "2.34", "45.6M", "兵七进一"}));
    const QTableWidgetItem* first = best->item(0, 6);

    // A deeper first line: the same row, new texts; fewer lines: rows go.
    panel.ShowBestLines({Best(1, 10, 55, "炮二平五 ", {"h2e2"})});
    ASSERT_EQ(best->rowCount(), 1);
    EXPECT_EQ(best->item(0, 6), first) << "updated in place";
    EXPECT_EQ(RowCells(best, 0).mid(0, 3), (QStringList {"1", "10", "55"}));

    // Black to move: the mover's score is black's.
    panel.ShowBestLines({Best(1, 7, -30, "马８进７ ", {"h9g7"}, false)});
    EXPECT_EQ(RowCells(best, 0).mid(2, 2), (QStringList {"-30", "30"}));
    EXPECT_EQ(panel.Table()->rowCount(), 0) << "the detail table is another";
    panel.Clear();
    EXPECT_EQ(best->rowCount(), 0);
}

TEST(SearchLinePanel, ExcludingALinesFirstMoveAndClearingAgain)
{
    TSearchLinePanel panel;
    QSignalSpy exclude(&panel, &TSearchLinePanel::ExcludeRequested);
    QSignalSpy clear(&panel, &TSearchLinePanel::ClearExcludedRequested);
    panel.ShowBestLines({Best(1, 9, 40, "炮二平五 马８进７ ", {"h2e2", "h9g7"}), Best(2, 9, 25, "", {})});

    panel.PrepareBestMenu(0);
    EXPECT_FALSE(panel.ExcludeAction()->isEnabled()) << "only while the engine analyses";
    panel.SetExcludeAllowed(true);
    panel.PrepareBestMenu(0);
    EXPECT_EQ(panel.ExcludeAction()->text(), "排除此着（炮二平五）");
    ASSERT_TRUE(panel.ExcludeAction()->isEnabled());
    panel.ExcludeAction()->trigger();
    ASSERT_EQ(exclude.count(), 1);
    EXPECT_EQ(exclude.at(0).at(0).toInt(), TccPosition::IccsToMove("h2e2"));
    panel.PrepareBestMenu(1);
    EXPECT_FALSE(panel.ExcludeAction()->isEnabled()) << "a line without moves has no first move";
    panel.PrepareBestMenu(-1);
    EXPECT_FALSE(panel.ExcludeAction()->isEnabled()) << "no line under the pointer";

    EXPECT_TRUE(panel.ExcludedLabel()->isHidden());
    EXPECT_FALSE(panel.ClearExcludedAction()->isEnabled());
    panel.ShowExcluded({"炮二平五", "马二进三"});
    EXPECT_FALSE(panel.ExcludedLabel()->isHidden());
    EXPECT_EQ(panel.ExcludedLabel()->text(), "已排除: 炮二平五  马二进三");
    panel.ClearExcludedButton()->click();
    panel.ClearExcludedAction()->trigger();
    EXPECT_EQ(clear.count(), 2);
}

TEST(SearchLinePanel, TheNumberOfLinesIsAskedForAndOffOnlyForAnEngineThatCannot)
{
    TSearchLinePanel panel;
    QSignalSpy changed(&panel, &TSearchLinePanel::LineCountChanged);
    panel.SetLineCount(3);
    EXPECT_EQ(panel.LineCountBox()->value(), 3);
    EXPECT_EQ(changed.count(), 0) << "showing the setting is no request";
    panel.LineCountBox()->setValue(5);
    panel.LineCountBox()->setValue(9);
    ASSERT_EQ(changed.count(), 1) << "five at most";
    EXPECT_EQ(changed.at(0).at(0).toInt(), 5);
    panel.SetSeveralLinesAvailable(false);
    EXPECT_FALSE(panel.LineCountBox()->isEnabled());
    panel.SetSeveralLinesAvailable(true);
    EXPECT_TRUE(panel.LineCountBox()->isEnabled());
}

TEST(SearchLinePanel, BestLinesAreCopiedAsText)
{
    TSearchLinePanel panel;
    panel.ShowBestLines({Best(1, 9, 40, "炮二平五 ", {"h2e2"}), Best(2, 9, 25, "马二进三 ", {"h0g2"})});
    EXPECT_EQ(panel.BestLinesText(), "1\t9\t40\t40\t2.34\t\t炮二平五\n2\t9\t25\t25\t2.34\t\t马二进三");
    panel.PrepareBestMenu(0);
    panel.CopyBestAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), panel.BestLinesText());
}

} // namespace
