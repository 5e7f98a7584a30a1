// The real prompt's dialogs, answered from the event loop as a user would.
#include "ui/Prompt.h"
#include "ui/Dialogs.h"

#include "board/ccResource.h"
#include "board/frmEditPosition.h"
#include "book/OpeningBooks.h"
#include "records/Pgn.h"
#include "rules/Gbk.h"
#include "rules/ccPosition.h"
#include "search/EngineLevel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Waits from the event loop for the next modal dialog of type D, lets fill
// work on it, then presses "确定" (accept) or "取消".
template <class D> void AnswerNextDialog(const std::function<void(D*)>& fill, bool accept)
{
    // Both helpers live on the heap because this function returns before the dialog exists. It
    // must therefore be called ahead of the blocking Prompt call, and whatever fill holds by
    // reference must outlive that call.
    auto* poll = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [=] {
        // With no modal widget up, or one of another type, the cast gives null and the poll goes
        // on. After 20 seconds a null gets past the check below and becomes a test failure.
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (!dialog && waited->elapsed() < 20000)
            return; // not up yet
        // Stopped before fill runs: fill or the answer may spin the event loop, and another tick
        // would then read waited after its deletion. The timer is in the middle of its own signal
        // here, hence deleteLater instead of delete.
        poll->stop();
        poll->deleteLater();
        delete waited;
        ASSERT_NE(dialog, nullptr) << "no dialog came up";
        // A failed ASSERT inside fill returns from fill alone, so the dialog is still answered
        // below and the blocked Prompt call can return.
        fill(dialog);
        // QFileDialog declares accept as protected, so the call goes through QDialog, where it is
        // public. It is virtual, so the override of the real class still runs.
        if (accept)
            static_cast<QDialog*>(dialog)->accept();
        else
            dialog->reject();
    });
    poll->start(10);
}

// GoogleTest builds a new fixture for each test, so a start folder set in one does not reach
// another. Window is declared ahead of Prompt, which takes its address, and is destroyed after it.
struct MessageBoxPrompt : ::testing::Test {
    QWidget Window;
    TMessageBoxPrompt Prompt {&Window};
};

TEST_F(MessageBoxPrompt, FileDialogsStartInTheProgramFolderThenInTheLastFolderUsed)
{
    // Two separate folders, and a subfolder in the second, keep the three possible answers apart:
    // the program folder, the folder of the chosen file and its parent.
    QTemporaryDir program, games;
    QDir(games.path()).mkpath("sub");
    Prompt.SetStartFolder(program.path());
    QString shownAt;
    // The open dialog starts in the program folder; a file is chosen elsewhere.
    AnswerNextDialog<QFileDialog>(
        [&](QFileDialog* d) {
            shownAt = d->directory().absolutePath();
            d->selectFile(games.filePath("sub/a.pgn"));
        },
        true);
    // The answer above is only queued so far, so the file is there by the time the dialog is
    // accepted. An open dialog normally refuses a name that does not exist.
    QFile(games.filePath("sub/a.pgn")).open(QIODevice::WriteOnly);
    EXPECT_EQ(Prompt.OpenFileName("打开", "标准棋谱文件(*.pgn)|*.pgn"), games.filePath("sub/a.pgn"));
    EXPECT_EQ(shownAt, QDir(program.path()).absolutePath());
    // The save dialog starts where the last file was chosen; a cancel keeps it.
    AnswerNextDialog<QFileDialog>([&](QFileDialog* d) { shownAt = d->directory().absolutePath(); }, false);
    EXPECT_TRUE(Prompt.SaveFileName("保存", "标准棋谱文件(*.pgn)|*.pgn").isEmpty());
    EXPECT_EQ(shownAt, QDir(games.filePath("sub")).absolutePath());
    // The cancelled save returned an empty name, and that must not replace the folder remembered
    // from the open dialog.
    EXPECT_EQ(Prompt.StartFolder(), QDir(games.filePath("sub")).absolutePath());
}

TEST_F(MessageBoxPrompt, EngineLevelDialog)
{
    TEngineLevel level;
    AnswerNextDialog<TfrmEngineLevel>(
        [&](TfrmEngineLevel* d) {
            EXPECT_EQ(d->parentWidget(), &Window);
            d->cxrgLevel->button(2)->click();
            d->cxseMinPerGame->setValue(7);
        },
        false);
    // The fill changed the type to 2 and the minutes to 7 before the cancel, so a dialog writing
    // straight into level would show up here.
    EXPECT_FALSE(Prompt.EditLevel(level));
    EXPECT_EQ(level.LevelType, 0) << "cancelled";
    AnswerNextDialog<TfrmEngineLevel>(
        [](TfrmEngineLevel* d) {
            d->cxrgLevel->button(2)->click();
            d->cxseMinPerGame->setValue(7);
        },
        true);
    EXPECT_TRUE(Prompt.EditLevel(level));
    // The type is the id of the chosen button in the group: button 2 gives LevelType 2.
    EXPECT_EQ(level.LevelType, 2);
    EXPECT_EQ(level.MinPerGame, 7);
}

TEST_F(MessageBoxPrompt, GoToMoveDialog)
{
    // The value goes both ways: it presets the number field, and it is replaced when the dialog is
    // accepted. After a cancel it is still 4, although 6 was entered.
    int value = 4;
    AnswerNextDialog<TfrmGotoMove>(
        [](TfrmGotoMove* d) {
            EXPECT_EQ(d->windowTitle(), "到某一步(0-9)");
            EXPECT_EQ(d->Number->value(), 4) << "preset to the current move";
            d->Number->setValue(6);
        },
        false);
    EXPECT_FALSE(Prompt.AskMoveNumber(0, 9, value));
    EXPECT_EQ(value, 4);
    AnswerNextDialog<TfrmGotoMove>([](TfrmGotoMove* d) { d->Number->setValue(6); }, true);
    EXPECT_TRUE(Prompt.AskMoveNumber(0, 9, value));
    EXPECT_EQ(value, 6);
}

TEST_F(MessageBoxPrompt, AdjustLeftTimeDialog)
{
    // Times are in milliseconds: 3723000 = 1 × 3600000 + 2 × 60000 + 3 × 1000. In Fields the first
    // index is the side, red then black, and the second is hours, minutes, seconds.
    int32_t red = 3723000, black = 5000; // 1:02:03 and 0:00:05
    AnswerNextDialog<TfrmAdjustLeftTime>(
        [](TfrmAdjustLeftTime* d) {
            EXPECT_EQ(d->Fields[0][0]->value(), 1);
            EXPECT_EQ(d->Fields[0][1]->value(), 2);
            EXPECT_EQ(d->Fields[0][2]->value(), 3);
            EXPECT_EQ(d->Fields[1][2]->value(), 5);
            // The units are written in Chinese, like the rest of the dialog.
            EXPECT_EQ(d->Fields[0][0]->suffix(), " 小时");
            EXPECT_EQ(d->Fields[0][1]->suffix(), " 分");
            EXPECT_EQ(d->Fields[0][2]->suffix(), " 秒");
            // A side's box has to be ticked for its time to count as changed. Only red's is ticked
            // here, which is what leads to the -1 for black below.
            d->RedBox->setChecked(true);
            d->Fields[0][1]->setValue(5);
        },
        true);
    EXPECT_TRUE(Prompt.AdjustLeftTime(red, black));
    // With the minutes going from 2 to 5 the time is 1:05:03, that is 3600000 + 300000 + 3000.
    EXPECT_EQ(red, 3903000);
    // On an accepted dialog -1 marks a side without a change and is not a time, so a caller has to
    // test for it before setting the clock.
    EXPECT_EQ(black, -1) << "black left as it is";
    red = 1000;
    black = 2000;
    AnswerNextDialog<TfrmAdjustLeftTime>([](TfrmAdjustLeftTime* d) { d->BlackBox->setChecked(true); }, false);
    EXPECT_FALSE(Prompt.AdjustLeftTime(red, black));
    // A cancel leaves both numbers alone; not even the -1 mark is written for the unticked side.
    EXPECT_EQ(red, 1000);
    EXPECT_EQ(black, 2000);
}

TEST_F(MessageBoxPrompt, GameInformationDialog)
{
    TccPosition game;
    AnswerNextDialog<TfrmEditQipuInfo>([](TfrmEditQipuInfo* d) { d->edtRed->setText("王五"); }, false);
    EXPECT_FALSE(Prompt.EditGameInfo(game));
    EXPECT_EQ(game.Red, "");
    AnswerNextDialog<TfrmEditQipuInfo>(
        [](TfrmEditQipuInfo* d) {
            d->edtRed->setText("王五");
            d->btnOkClick();
        },
        true);
    EXPECT_TRUE(Prompt.EditGameInfo(game));
    // The game keeps its texts as GBK bytes while the dialog works in Unicode, so the expected
    // name is converted first; the plain UTF-8 literal would differ byte for byte.
    EXPECT_EQ(game.Red, Utf8ToGbk("王五"));
}

TEST_F(MessageBoxPrompt, GameListDialog)
{
    // The second and third games leave most tags empty, so the list also has to cope with records
    // that are only partly filled in.
    std::vector<TPgnGameSummary> games(3);
    games[0].Tags.Red = Utf8ToGbk("许银川");
    games[0].Tags.Black = Utf8ToGbk("吕钦");
    games[0].Tags.Result = "1-0";
    games[0].Tags.Event = Utf8ToGbk("全国象棋个人赛");
    games[0].Tags.Date = "1997.11.16";
    games[0].Moves = 87;
    games[1].Tags.Red = Utf8ToGbk("胡荣华");
    games[1].Moves = 120;
    games[2].Tags.Event = Utf8ToGbk("残局");
    // Starts at -1, since 0 is a valid choice and would hide a cancel that wrote the preselected
    // row.
    int index = -1;
    AnswerNextDialog<TfrmGameList>(
        [&](TfrmGameList* d) {
            EXPECT_EQ(d->parentWidget(), &Window);
            // The row and column counts are asserted, not just expected, because item() returns
            // null outside the table and the loop below dereferences it.
            ASSERT_EQ(d->Games->rowCount(), 3);
            ASSERT_EQ(d->Games->columnCount(), 7);
            const char* first[7] = {"1", "许银川", "吕钦", "1-0", "全国象棋个人赛", "1997.11.16", "87"};
            for (int column = 0; column < 7; ++column)
                EXPECT_EQ(d->Games->item(0, column)->text().toStdString(), first[column]) << column;
            // Chosen() counts from 0, while the first column shows the number from 1: the row
            // labeled "1" is index 0.
            EXPECT_EQ(d->Chosen(), 0) << "the first game is chosen to begin with";
            // A picture of the list, for review.
            QDir().mkpath(QStringLiteral(KELMIRA_SCREENSHOT_DIR));
            EXPECT_TRUE(d->grab().save(QStringLiteral(KELMIRA_SCREENSHOT_DIR) + "/game-list.png"));
            d->Games->selectRow(2);
        },
        false);
    EXPECT_FALSE(Prompt.ChooseGame("c.pgn", games, index));
    EXPECT_EQ(index, -1) << "cancelled";
    AnswerNextDialog<TfrmGameList>([](TfrmGameList* d) { d->Games->selectRow(1); }, true);
    EXPECT_TRUE(Prompt.ChooseGame("c.pgn", games, index));
    EXPECT_EQ(index, 1);
}

TEST_F(MessageBoxPrompt, PlainMessageAndQuestionWithNoAsTheDefault)
{
    AnswerNextDialog<QMessageBox>(
        [](QMessageBox* d) {
            EXPECT_EQ(d->windowTitle(), "错误信息");
            EXPECT_EQ(d->text(), "开局库文件vantor.obk不存在。");
            EXPECT_EQ(d->icon(), QMessageBox::NoIcon);
            EXPECT_EQ(d->standardButtons(), QMessageBox::Ok);
        },
        true);
    Prompt.Message("错误信息", "开局库文件vantor.obk不存在。");
    AnswerNextDialog<QMessageBox>(
        [](QMessageBox* d) {
            EXPECT_EQ(d->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            // The question is about deleting a move, so a hasty Enter has to mean No. Comparing
            // the button itself shows that No is the default, and the click then takes that same
            // path.
            ASSERT_EQ(d->defaultButton(), d->button(QMessageBox::No));
            d->defaultButton()->click(); // Enter
        },
        false);
    EXPECT_FALSE(Prompt.Question("提示信息", "确定要删除开局库着法 <炮二平五> 吗?"));
}

TEST_F(MessageBoxPrompt, ABoxAskedForFromAModalDialogStandsOverIt)
{
    QDialog dialog(&Window);
    // The zero timer fires once exec() below runs its loop, so dialog is already the active modal
    // widget when the message is asked for.
    QTimer::singleShot(0, &dialog, [&] {
        // While just the outer dialog is up, the poll sees a QDialog that is not a QMessageBox and
        // keeps waiting for the box on top of it.
        AnswerNextDialog<QMessageBox>(
            [&](QMessageBox* d) {
                EXPECT_EQ(d->parentWidget(), &dialog);
                EXPECT_EQ(d->text(), "制作完成！");
            },
            true);
        Prompt.Message("提示信息", "制作完成！");
        // Message() returns after its box is answered; this then ends the outer exec(), which
        // would otherwise go on forever.
        dialog.reject();
    });
    dialog.exec();
    // With no dialog up, over the parent again.
    AnswerNextDialog<QMessageBox>([&](QMessageBox* d) { EXPECT_EQ(d->parentWidget(), &Window); }, true);
    Prompt.ErrorBox("开局库文件已经存在");
}

TEST_F(MessageBoxPrompt, BookMoveDialog)
{
    TBookMoveEntry entry;
    entry.MoveText = Utf8ToGbk("炮二平五");
    entry.Score = 10;
    entry.Win = 11;
    entry.Draw = 3;
    entry.Lost = 4;
    entry.Enable = 1;
    entry.Move = 0xAAA7; // h2e2
    // The two rounds expect the same fields and results and differ in the window title. Each works
    // on its own copy, because the accepted dialog changes the entry.
    for (const bool adding : {false, true}) {
        TBookMoveEntry e = entry;
        AnswerNextDialog<TfrmEditBookMove>(
            [&](TfrmEditBookMove* d) {
                EXPECT_EQ(d->windowTitle(), adding ? "增加开局库着发" : "修改开局库着法");
                EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "fixed size";
                auto* tabs = d->findChild<QTabWidget*>();
                ASSERT_NE(tabs, nullptr);
                EXPECT_EQ(tabs->count(), 1);
                EXPECT_EQ(tabs->tabText(0), "开局库着法");
                EXPECT_EQ(d->lblMove->text(), "炮二平五");
                // Colors that come from a style sheet reach the palette when the widget is
                // polished, so this is forced before the color is read.
                d->lblMove->ensurePolished();
                EXPECT_EQ(d->lblMove->palette().color(QPalette::WindowText), QColor(Qt::blue));
                EXPECT_EQ(d->cbEnable->text(), "允  许      ");
                const std::pair<QSpinBox*, int> spins[]
                    = {{d->seWin, 11}, {d->seDraw, 3}, {d->seLost, 4}, {d->seScore, 10}};
                for (const auto& [spin, value] : spins) {
                    EXPECT_EQ(spin->value(), value);
                    EXPECT_EQ(spin->minimum(), 0);
                    EXPECT_EQ(spin->maximum(), 200000000);
                }
                EXPECT_TRUE(d->cbEnable->isChecked());
                if (!adding) {
                    // A picture of the dialog, for review.
                    QDir().mkpath(QStringLiteral(KELMIRA_SCREENSHOT_DIR));
                    EXPECT_TRUE(d->grab().save(QStringLiteral(KELMIRA_SCREENSHOT_DIR) + "/book-move.png"));
                }
                // Both ends of the range are used: the score goes to the maximum of 200000000 and
                // the wins to the minimum of 0.
                d->seScore->setValue(200000000);
                d->seWin->setValue(0);
                d->cbEnable->setChecked(false);
            },
            false);
        EXPECT_FALSE(Prompt.EditBookMove(e, adding));
        EXPECT_EQ(std::vector<int>({e.Score, e.Win, e.Enable}), std::vector<int>({10, 11, 1})) << "cancelled";
        AnswerNextDialog<TfrmEditBookMove>(
            [](TfrmEditBookMove* d) {
                d->seScore->setValue(200000000);
                d->seWin->setValue(0);
                d->cbEnable->setChecked(false);
            },
            true);
        EXPECT_TRUE(Prompt.EditBookMove(e, adding));
        // Draw and Lost were not touched in the dialog and must come back as 3 and 4; the cleared
        // check box comes back as 0.
        EXPECT_EQ(
            std::vector<int>({e.Score, e.Win, e.Draw, e.Lost, e.Enable}), std::vector<int>({200000000, 0, 3, 4, 0}));
        EXPECT_EQ(e.Move, entry.Move) << "the move stays";
    }
}

TEST_F(MessageBoxPrompt, PositionEditorGivesTheEditedBoardAndSide)
{
    TccResource resource;
    resource.LoadImages(QStringLiteral(KELMIRA_BIN_DIR) + "/png");
    const std::string start = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";
    // The red rook of a0 taken off, black to move.
    auto edit = [](TfrmEditPosition* d) {
        // Index 81 is 9 × 9 + 0: the first square of the tenth and last row in the FEN, where the
        // R of RNBAKABNR stands.
        d->ccBoardUnSelectSquare(0, 0, IndexToSquare(81));
        d->cxrgPlayer2Click(1);
    };
    std::string fen = start;
    AnswerNextDialog<TfrmEditPosition>(
        [&](TfrmEditPosition* d) {
            EXPECT_EQ(d->parentWidget(), &Window);
            EXPECT_EQ(d->ResultFen(), start) << "opened on the given position";
            EXPECT_TRUE(d->cbReverse->isChecked());
            EXPECT_TRUE(d->ccBoard->Reverse()) << "black at the bottom, as on the window's board";
            edit(d);
        },
        false);
    // The last argument is the orientation: true opens the editor with its reverse box ticked and
    // the board turned, false with the box clear.
    EXPECT_FALSE(Prompt.EditPosition(&resource, fen, true));
    EXPECT_EQ(fen, start) << "cancelled";
    AnswerNextDialog<TfrmEditPosition>(
        [&](TfrmEditPosition* d) {
            EXPECT_FALSE(d->cbReverse->isChecked());
            edit(d);
        },
        true);
    EXPECT_TRUE(Prompt.EditPosition(&resource, fen, false));
    // Two things differ from the start: the last row begins with 1, an empty square, instead of R,
    // and the side to move is b.
    EXPECT_EQ(fen, "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/1NBAKABNR b");
}

TEST_F(MessageBoxPrompt, TheAboutBoxStandsOverTheWindowAndClosesWithEnterOrEsc)
{
    // The window gets a known place and size and is shown, so that its frame has a real center to
    // compare the box with.
    Window.setGeometry(120, 90, 900, 640);
    Window.show();
    const QString text = QStringLiteral("Kelmira 中国象棋界面\n\n引擎版本:vantor 1.0\n界面版本:0.1.0");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool closed = false;
        AnswerNextDialog<TfrmAbout>(
            [&](TfrmAbout* d) {
                EXPECT_EQ(d->windowTitle(), "Kelmira");
                EXPECT_EQ(d->parentWidget(), &Window);
                EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "fixed size";
                EXPECT_EQ(d->lblText->text(), text);
                EXPECT_EQ(d->btnOk->text(), "确定");
                const QPoint offset = d->frameGeometry().center() - Window.frameGeometry().center();
                // The tolerance covers rounding: where the two sizes differ by an odd number of
                // pixels, the centers cannot match exactly.
                EXPECT_LE(offset.manhattanLength(), 2) << "over the middle of the window";
                if (key == Qt::Key_Return) {
                    QDir().mkpath(QStringLiteral(KELMIRA_SCREENSHOT_DIR));
                    EXPECT_TRUE(d->grab().save(QStringLiteral(KELMIRA_SCREENSHOT_DIR) + "/about.png"));
                }
                QTest::keyClick(d, key);
                // Read right after the key, before the helper accepts the dialog. Later the box
                // would be closed in any case, and the check would say nothing about Enter or Esc.
                closed = !d->isVisible();
            },
            true);
        Prompt.About(text);
        EXPECT_TRUE(closed) << key;
    }
}

} // namespace
