// The record panel: the game's players and result, and its move list.
#include "ui/RecordPanel.h"

#include "records/PgnWriter.h"
#include "rules/Gbk.h"
#include "rules/ccPosition.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

namespace {

TEST(RecordPanel, ShowsPlayersResultAndMoves)
{
    TRecordPanel panel;
    EXPECT_EQ(panel.windowTitle(), "棋谱信息");
    TccPosition game;
    for (const char* m : {"h2e2", "h9g7", "h0g2"})
        game.AppendMove(TccPosition::IccsToMove(m));
    game.Red = Utf8ToGbk("王五");
    game.Black = Utf8ToGbk("赵六");
    game.Result = "0-1";
    panel.ShowGame(game);
    const QTableWidget* grid = panel.QipuGrid();
    const QStringList expected[3] = {{"红方", "王五"}, {"黑方", "赵六"}, {"结果", "0-1"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(grid->item(r, 0)->text(), expected[r][0]);
        EXPECT_EQ(grid->item(r, 1)->text(), expected[r][1]);
    }
    EXPECT_EQ(panel.MoveList()->toPlainText().toStdString(), GbkToUtf8(MoveListText(game)));
    EXPECT_TRUE(panel.MoveList()->isReadOnly());
    game.RemoveLastEntry();
    panel.ShowGame(game);
    EXPECT_EQ(panel.MoveList()->toPlainText().toStdString(), GbkToUtf8(MoveListText(game)));
}

TEST(RecordPanel, TheGridShowsItsThreeRowsWhole)
{
    TRecordPanel panel;
    panel.resize(220, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QTableWidget* grid = panel.QipuGrid();
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_GE(grid->viewport()->height(), grid->rowViewportPosition(2) + grid->rowHeight(2)) << "the last row is cut";
}

TEST(RecordPanel, ItsSuitedWidthShowsTwoRoundsOfALongGameWithoutScrolling)
{
    TRecordPanel panel;
    TccPosition game;
    // Moves to and fro, for a list longer than the panel is high.
    const char* const moves[4] = {"h2e2", "h9g7", "e2h2", "g7h9"};
    for (int ply = 0; ply < 60; ++ply)
        game.AppendMove(TccPosition::IccsToMove(moves[ply % 4]));
    panel.ShowGame(game);
    panel.resize(panel.SuitedWidth(), 300);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QTextEdit* list = panel.MoveList();
    EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << "a list longer than the panel";
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "a line is cut at " << panel.width();
    panel.resize(panel.SuitedWidth() - 40, 300);
    QCoreApplication::processEvents();
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0) << "narrower, the lines are cut";
}

TEST(RecordPanel, ADoubleClickOnTheGridAsksToEditTheGameInformation)
{
    TRecordPanel panel;
    QSignalSpy edit(&panel, &TRecordPanel::EditRequested);
    emit panel.QipuGrid()->cellDoubleClicked(2, 1);
    EXPECT_EQ(edit.count(), 1);
}

} // namespace
