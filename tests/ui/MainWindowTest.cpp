// The main window with the real vantor in a program folder of its own: the
// user plays by clicks, the engine answers, a demonstration runs.
#include "board/ccBoard.h"
#include "board/ccResource.h"
#include "rules/ccMoveGen.h"
#include "ui/Prompt.h"
#include "ui/frmMain.h"
#include "ui/Dialogs.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"
#include "rules/Gbk.h"

#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool WaitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class TAnsweringPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { Errors << text; }
    void Information(const QString&, const QString& text) override { Infos << text; }
    void Error(const QString&, const QString& text) override { Errors << text; }
    bool Question(const QString&, const QString& text) override
    {
        Questions << text;
        return Answer;
    }
    QString OpenFileName(const QString&, const QString&) override { return FileToOpen; }
    QString SaveFileName(const QString&, const QString&) override { return FileToSave; }
    QStringList Errors, Infos, Questions;
    bool Answer = true;
    QString FileToOpen, FileToSave;
};

struct MainWindow : ::testing::Test {
    QTemporaryDir Folder;
    TccResource Resource;
    TAnsweringPrompt Prompt;
    std::unique_ptr<TfrmMain> Form;

    void SetUp() override
    {
        // A program folder of its own: the engine, and the pictures and sounds of the build.
        const QString bin = QStringLiteral(KELMIRA_BIN_DIR);
        ASSERT_TRUE(QFile::copy(bin + "/vantor", Folder.filePath("vantor")));
        QFile::setPermissions(Folder.filePath("vantor"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        ASSERT_TRUE(QFile::link(bin + "/png", Folder.filePath("png")));
        ASSERT_TRUE(QFile::link(bin + "/wav", Folder.filePath("wav")));
        const QString program = Folder.path() + "/";
        Resource.LoadImages(program + "png");
        Form = std::make_unique<TfrmMain>(program, &Resource, TEngineSettings{}, &Prompt);
        Form->Level().Depth = 2;
        ASSERT_TRUE(Form->StartEngine());
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    void Click(int square)
    {
        TccBoard* board = Form->ccBoard();
        const TBoardGeometry& g = BoardGeometry(board->BoardSize());
        int cell = SquareToIndex(square);
        if (board->Reverse())
            cell = 89 - cell;
        const QPoint at = g.Origin(cell) + QPoint(g.Pitch / 2, g.Pitch / 2);
        // The pointer goes where the press is: presses away from it are dropped.
        QCursor::setPos(board->mapToGlobal(at));
        QTest::mouseClick(board, Qt::LeftButton, {}, at);
    }
    void PlayByClicks(int move)
    {
        Click(SrcOf(move));
        Click(DstOf(move));
    }
};

TEST_F(MainWindow, TheUserPlaysByClicksAndTheEngineAnswers)
{
    TGameController& c = Form->Controller();
    EXPECT_EQ(Form->windowTitle(), "Kelmira");
    Form->actAiBlack->trigger();
    EXPECT_EQ(c.EngineRole(), 1);
    for (int turn = 0; turn < 3; ++turn) {
        TccPosition pos = c.Game;
        const std::vector<int> moves = GenerateLegalMoves(pos);
        ASSERT_FALSE(moves.empty());
        const int move = turn == 0 ? MakeMoveCode(0xAA, 0xA7) : moves.front(); // 炮二平五 first
        const int before = c.Game.LastIndex();
        PlayByClicks(move);
        ASSERT_EQ(c.Game.LastIndex(), before + 1) << "the clicks played the move";
        ASSERT_TRUE(WaitUntil([&] { return c.Game.LastIndex() == before + 2; })) << "the engine answered";
        EXPECT_EQ(c.Mode(), gmIdle);
    }
    EXPECT_GT(Form->SearchLines()->rowCount(), 0) << "the engine's lines are shown";
    EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join('|').toStdString();
    // A picture of the main window in the middle of a game, for review.
    QDir().mkpath(QStringLiteral(KELMIRA_SCREENSHOT_DIR));
    EXPECT_TRUE(Form->grab().save(QStringLiteral(KELMIRA_SCREENSHOT_DIR) + "/main-window.png"));
    // Take-back returns to the user's move before the last pair.
    const int last = c.Game.LastIndex();
    Form->actRollback->trigger();
    EXPECT_EQ(c.Game.LastIndex(), last - 2);
}

TEST_F(MainWindow, ADemonstrationRunsWithoutErrors)
{
    TGameController& c = Form->Controller();
    Prompt.Answer = false;
    Form->actDemo->trigger();
    EXPECT_FALSE(c.DemoOn()) << "declined";
    EXPECT_FALSE(Form->actDemo->isChecked());
    Prompt.Answer = true;
    Form->actDemo->trigger();
    EXPECT_TRUE(c.DemoOn());
    EXPECT_TRUE(Form->actDemo->isChecked());
    // Until mate or forty plies.
    ASSERT_TRUE(WaitUntil([&] { return c.Game.LastIndex() >= 40 || c.Mode() == gmIdle; }, 60000));
    EXPECT_GT(c.Game.LastIndex(), 10) << "the engine played both sides";
    Form->actDemo->trigger(); // asks, and stops
    EXPECT_FALSE(c.DemoOn());
    EXPECT_EQ(c.Mode(), gmIdle);
    EXPECT_EQ(Prompt.Questions.size(), 3);
    EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join('|').toStdString();
    for (int i = 1; i <= c.Game.LastIndex(); ++i)
        EXPECT_EQ(c.Game.m_MoveList[static_cast<size_t>(i)].ChineseText.size(), 8u);
}

TEST_F(MainWindow, PressesAwayFromThePointerAreDropped)
{
    TGameController& c = Form->Controller();
    TccBoard* board = Form->ccBoard();
    const TBoardGeometry& g = BoardGeometry(board->BoardSize());
    const QPoint at = g.Origin(SquareToIndex(0xAA)) + QPoint(g.Pitch / 2, g.Pitch / 2);
    QCursor::setPos(board->mapToGlobal(QPoint(1, 1)));
    QTest::mouseClick(board, Qt::LeftButton, {}, at);
    EXPECT_EQ(c.SelectedFrom(), 0) << "a click posted without the pointer";
    QCursor::setPos(board->mapToGlobal(at));
    QTest::mouseClick(board, Qt::LeftButton, {}, at);
    EXPECT_EQ(c.SelectedFrom(), 0xAA);
}

TEST_F(MainWindow, NavigationCaptionAndClocks)
{
    TGameController& c = Form->Controller();
    EXPECT_EQ(Form->actGotoMove->text(), "000/000");
    Form->actAnalyzeMode->trigger();
    EXPECT_EQ(c.Mode(), gmAnalyzing);
    PlayByClicks(MakeMoveCode(0xAA, 0xA7));
    PlayByClicks(MakeMoveCode(0x3A, 0x59));
    EXPECT_EQ(Form->actGotoMove->text(), "002/002");
    EXPECT_TRUE(Form->actPreMove->isEnabled());
    Form->actPreMove->trigger();
    EXPECT_EQ(Form->actGotoMove->text(), "001/002");
    EXPECT_EQ(c.Mode(), gmAnalyzing);
    Form->actAnalyzeMode->trigger(); // released
    EXPECT_EQ(c.EngineRole(), -1);
    EXPECT_TRUE(WaitUntil([&] { return !c.Engine()->FThinking(); }, 5000));
}

std::string Slurp(const QString& file)
{
    std::ifstream in(file.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TccPosition SomeGame()
{
    TccPosition game;
    for (const char* m : {"h2e2", "h9g7", "h0g2", "i9h9"}) {
        game.AppendMove(TccPosition::IccsToMove(m));
    }
    game.Red = "R";
    game.Result = "1-0";
    return game;
}

TEST_F(MainWindow, StartsWithTheGameNamedOnTheCommandLine)
{
    const QString file = Folder.filePath("game.pgn");
    WritePgnFile(file.toStdString(), SomeGame());
    Form->ShowFirstGame({file, "second"});
    TGameController& c = Form->Controller();
    EXPECT_EQ(c.Game.LastIndex(), 4);
    EXPECT_EQ(c.Game.Red, "R");
    EXPECT_EQ(Form->SaveFileName(), file);
    EXPECT_EQ(Slurp(QString::fromStdString(Form->Journal().FileName())), JournalText(c.Game));
    EXPECT_TRUE(Form->MoveList()->toPlainText().startsWith("   1. 炮二平五  马８进７")) << Form->MoveList()->toPlainText().toStdString();
    EXPECT_EQ(Form->QipuGrid()->item(2, 1)->text(), "1-0");
}

TEST_F(MainWindow, OneArgumentOrABrokenFileIsNoCommandLineGame)
{
    const QString file = Folder.filePath("game.pgn");
    WritePgnFile(file.toStdString(), SomeGame());
    Form->ShowFirstGame({file});
    EXPECT_EQ(Form->Controller().Game.LastIndex(), 0) << "exactly two arguments name a game";
    const QString broken = Folder.filePath("broken.pgn");
    std::ofstream(broken.toStdString()) << "[Event \"x\"]\n";
    Form->ShowFirstGame({broken, "x"});
    ASSERT_EQ(Prompt.Errors.size(), 1);
    EXPECT_EQ(Prompt.Errors[0], "文件(" + broken + ")不是有效的pgn文件,或者着法列表为空。");
}

TEST_F(MainWindow, StartsWithTheJournalOfTheLastRunAndGoesOnWritingIt)
{
    QDir().mkpath(Folder.filePath("log"));
    {
        std::ofstream out(Folder.filePath("log/last.pgn").toStdString(), std::ios::binary);
        out << JournalText(SomeGame());
    }
    Form->ShowFirstGame({});
    TGameController& c = Form->Controller();
    ASSERT_EQ(c.Game.LastIndex(), 4);
    // The next move is appended.
    TccPosition pos = c.Game;
    const std::vector<int> moves = GenerateLegalMoves(pos);
    c.PlayMove(SrcOf(moves.front()), DstOf(moves.front()));
    TccPosition back;
    ASSERT_TRUE(LoadPgnText(back, Slurp(Folder.filePath("log/last.pgn"))));
    EXPECT_EQ(back.LastIndex(), 5);
}

TEST_F(MainWindow, WithoutEitherTheNewGameStaysAndTheJournalStartsEmpty)
{
    Form->ShowFirstGame({});
    EXPECT_EQ(Form->Controller().Game.LastIndex(), 0);
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath("log/last.pgn")));
    EXPECT_EQ(Slurp(Folder.filePath("log/last.pgn")), "");
}

TEST_F(MainWindow, OpenSaveAndSaveAs)
{
    Form->ShowFirstGame({});
    const QString file = Folder.filePath("in.pgn");
    WritePgnFile(file.toStdString(), SomeGame());
    Prompt.FileToOpen = file;
    Form->actFileOpen->trigger();
    EXPECT_EQ(Form->Controller().Game.LastIndex(), 4);
    EXPECT_EQ(Form->SaveFileName(), file);
    Prompt.FileToSave = Folder.filePath("out.pgn");
    Form->actFileSaveAs->trigger();
    EXPECT_EQ(Slurp(Folder.filePath("out.pgn")), MakePgnText(Form->Controller().Game));
    Form->actFileSave->trigger(); // to the same file, without asking
    EXPECT_EQ(Form->SaveFileName(), Folder.filePath("out.pgn"));
    // A file that is not a game leaves the game alone.
    const QString bad = Folder.filePath("bad.mxq");
    std::ofstream(bad.toStdString()) << "junk";
    Form->FileOpen(bad);
    EXPECT_EQ(Form->Controller().Game.LastIndex(), 4);
    ASSERT_EQ(Prompt.Errors.size(), 1);
    EXPECT_TRUE(Prompt.Errors[0].contains("mxq"));
}

TEST_F(MainWindow, CopyAndPastePositionsAndGames)
{
    Form->ShowFirstGame({});
    TGameController& c = Form->Controller();
    c.LoadGame(SomeGame());
    Form->actCopyGameList->trigger();
    Form->actFileNew->trigger();
    EXPECT_EQ(c.Game.LastIndex(), 0);
    Form->actPasteGameList->trigger();
    EXPECT_EQ(c.Game.LastIndex(), 4);
    EXPECT_EQ(c.Game.Red, "") << "a pasted game keeps empty tags";
    EXPECT_EQ(c.Game.Result, "*");
    // One ply back black is to move: the pasted position turns the board.
    c.GoBack();
    Form->actCopyPosition->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.Game.GetFenAt(3));
    Form->actPastePosition->trigger();
    EXPECT_EQ(c.Game.LastIndex(), 0);
    EXPECT_EQ(c.Game.GetFen(), SomeGame().GetFenAt(3));
    EXPECT_TRUE(Form->ccBoard()->Reverse()) << "black to move is shown at the bottom";
    // Bad texts change nothing.
    QApplication::clipboard()->setText("rnbakabnr/9 x");
    Form->actPastePosition->trigger();
    ASSERT_EQ(Prompt.Infos.size(), 1);
    EXPECT_EQ(Prompt.Infos[0], "无效的FEN串: rnbakabnr/9 x");
    QApplication::clipboard()->setText("no moves here");
    Form->actPasteGameList->trigger();
    ASSERT_EQ(Prompt.Errors.size(), 1);
    EXPECT_EQ(Prompt.Errors[0], "棋谱格式不正确");
    EXPECT_EQ(c.Game.GetFen(), SomeGame().GetFenAt(3));
}

TEST(GameInformation, EditsTrimmedTagsAndTheResult)
{
    TccPosition game;
    game.Result = "";
    TfrmEditQipuInfo dialog(game);
    EXPECT_TRUE(dialog.rbUnknow->isChecked()) << "an empty result shows as *";
    dialog.edtRed->setText("  王五 ");
    dialog.edtEvent->setText("赛");
    dialog.rbDraw->setChecked(true);
    dialog.btnOkClick();
    EXPECT_EQ(game.Red, Utf8ToGbk("王五"));
    EXPECT_EQ(game.Event, Utf8ToGbk("赛"));
    EXPECT_EQ(game.Result, "1/2-1/2");
    TfrmEditQipuInfo cancelled(game);
    cancelled.edtRed->setText("x");
    cancelled.reject();
    EXPECT_EQ(game.Red, Utf8ToGbk("王五"));
}

TEST(MainWindowStart, AnEngineThatEndsAtOnceIsOnlyALoadFailure)
{
    // The engine program ends before it answers: one box says the engine did
    // not load, and no second one says that it has exited.
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::link("/bin/true", folder.filePath("vantor")));
    TccResource resource;
    resource.LoadImages(QStringLiteral(KELMIRA_BIN_DIR) + "/png");
    TAnsweringPrompt prompt;
    TfrmMain form(folder.path() + "/", &resource, TEngineSettings{}, &prompt);
    EXPECT_FALSE(form.StartEngine());
    WaitUntil([] { return false; }, 500);
    EXPECT_EQ(prompt.Errors.join(" | ").toStdString(), "加载引擎失败!");
}

} // namespace
