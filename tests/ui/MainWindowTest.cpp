// The main window with the real vantor in a program folder of its own: the
// user plays by clicks, the engine answers, a demonstration runs.
#include "board/ccBoard.h"
#include "board/ccResource.h"
#include "engine/EventWait.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"
#include "rules/Gbk.h"
#include "rules/ccMoveGen.h"
#include "ui/ClockPanel.h"
#include "ui/Dialogs.h"
#include "ui/MakeBookDialog.h"
#include "ui/Prompt.h"
#include "ui/RecordPanel.h"
#include "ui/SearchLinePanel.h"
#include "ui/frmMain.h"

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
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class TAnsweringPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { Errors << text; }
    void Information(const QString&, const QString& text) override { Infos << text; }
    void Error(const QString& title, const QString& text) override
    {
        ErrorTitles << title;
        Errors << text;
    }
    bool Question(const QString&, const QString& text) override
    {
        Questions << text;
        return Answer;
    }
    QString OpenFileName(const QString&, const QString&) override { return FileToOpen; }
    QString SaveFileName(const QString&, const QString&) override
    {
        ++SaveAsked;
        return FileToSave;
    }
    // The dialogs answer "确定" with the values below while Answer holds, else "取消".
    bool EditLevel(TEngineLevel& level) override
    {
        ++LevelAsked;
        if (Answer)
            level = LevelAnswer;
        return Answer;
    }
    bool AskMoveNumber(int low, int high, int& value) override
    {
        MoveAsked = {low, high, value};
        if (Answer)
            value = MoveAnswer;
        return Answer;
    }
    bool AdjustLeftTime(int32_t& red, int32_t& black) override
    {
        TimesAsked = {red, black};
        if (Answer) {
            red = RedAnswer;
            black = BlackAnswer;
        }
        return Answer;
    }
    bool EditGameInfo(TccPosition& game) override
    {
        ++GameInfoAsked;
        if (Answer)
            game.Red = Utf8ToGbk(RedPlayerAnswer);
        return Answer;
    }
    bool ChooseGame(const QString&, const std::vector<TPgnGameSummary>& games, int& index) override
    {
        GamesOffered = static_cast<int>(games.size());
        if (Answer)
            index = GameAnswer;
        return Answer;
    }
    QStringList Errors, ErrorTitles, Infos, Questions;
    bool Answer = true;
    int GamesOffered = 0, GameAnswer = 0;
    QString FileToOpen, FileToSave;
    int SaveAsked = 0, LevelAsked = 0, GameInfoAsked = 0;
    TEngineLevel LevelAnswer;
    int MoveAnswer = 0;
    std::vector<int> MoveAsked, TimesAsked;
    int32_t RedAnswer = -1, BlackAnswer = -1;
    std::string RedPlayerAnswer;
};

// A window in a program folder of its own: the pictures and sounds of the
// build, and the real engine; the engine is started by the tests that need it.
struct MainWindowAlone : ::testing::Test {
    QTemporaryDir Folder;
    TccResource Resource;
    TAnsweringPrompt Prompt;
    std::unique_ptr<TfrmMain> Form;

    void SetUp() override
    {
        const QString bin = QStringLiteral(KELMIRA_BIN_DIR);
        ASSERT_TRUE(QFile::copy(bin + "/vantor", Folder.filePath("vantor")));
        QFile::setPermissions(Folder.filePath("vantor"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        ASSERT_TRUE(QFile::link(bin + "/png", Folder.filePath("png")));
        ASSERT_TRUE(QFile::link(bin + "/wav", Folder.filePath("wav")));
        Resource.LoadImages(ProgramFolder() + "png");
    }
    QString ProgramFolder() const { return Folder.path() + "/"; }
    void MakeWindow()
    {
        Form = std::make_unique<TfrmMain>(ProgramFolder(), &Resource, TEngineSettings {}, &Prompt);
        Form->Level().Depth = 2;
    }
    // Starts the engine as the program does and waits for the outcome.
    bool StartEngine()
    {
        QSignalSpy finished(Form.get(), &TfrmMain::EngineStartFinished);
        Form->StartEngine();
        if (!finished.wait(30000))
            return false;
        return finished.front().front().toBool();
    }
};

// The window with the engine running, shown.
struct MainWindow : MainWindowAlone {
    void SetUp() override
    {
        MainWindowAlone::SetUp();
        MakeWindow();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_TRUE(StartEngine());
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
    Form->Action(actAiBlack)->trigger();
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
    EXPECT_GT(Form->SearchLinePanel()->Table()->rowCount(), 0) << "the engine's lines are shown";
    EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join('|').toStdString();
    // A picture of the main window in the middle of a game, for review.
    QDir().mkpath(QStringLiteral(KELMIRA_SCREENSHOT_DIR));
    EXPECT_TRUE(Form->grab().save(QStringLiteral(KELMIRA_SCREENSHOT_DIR) + "/main-window.png"));
    // Take-back returns to the user's move before the last pair.
    const int last = c.Game.LastIndex();
    Form->Action(actRollback)->trigger();
    EXPECT_EQ(c.Game.LastIndex(), last - 2);
}

TEST_F(MainWindow, ADemonstrationRunsWithoutErrors)
{
    TGameController& c = Form->Controller();
    Prompt.Answer = false;
    Form->Action(actDemo)->trigger();
    EXPECT_FALSE(c.DemoOn()) << "declined";
    EXPECT_FALSE(Form->Action(actDemo)->isChecked());
    Prompt.Answer = true;
    Form->Action(actDemo)->trigger();
    EXPECT_TRUE(c.DemoOn());
    EXPECT_TRUE(Form->Action(actDemo)->isChecked());
    // Until mate or forty plies.
    ASSERT_TRUE(WaitUntil([&] { return c.Game.LastIndex() >= 40 || c.Mode() == gmIdle; }, 60000));
    EXPECT_GT(c.Game.LastIndex(), 10) << "the engine played both sides";
    Form->Action(actDemo)->trigger(); // asks, and stops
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
    EXPECT_EQ(Form->Action(actGotoMove)->text(), "000/000");
    Form->Action(actAnalyzeMode)->trigger();
    EXPECT_EQ(c.Mode(), gmAnalyzing);
    PlayByClicks(MakeMoveCode(0xAA, 0xA7));
    PlayByClicks(MakeMoveCode(0x3A, 0x59));
    EXPECT_EQ(Form->Action(actGotoMove)->text(), "002/002");
    EXPECT_TRUE(Form->Action(actPreMove)->isEnabled());
    Form->Action(actPreMove)->trigger();
    EXPECT_EQ(Form->Action(actGotoMove)->text(), "001/002");
    EXPECT_EQ(c.Mode(), gmAnalyzing);
    Form->Action(actAnalyzeMode)->trigger(); // released
    EXPECT_EQ(c.EngineRole(), -1);
    EXPECT_TRUE(WaitUntil([&] { return !c.Engine()->FThinking(); }, 5000));
}

TEST_F(MainWindow, TheBookIsMadeInTheIdleModeOnlyInADialogOfItsOwn)
{
    TGameController& c = Form->Controller();
    QAction* makeBook = Form->Action(actMakeBook);
    ASSERT_EQ(c.Mode(), gmIdle);
    EXPECT_TRUE(makeBook->isEnabled());
    Form->Action(actAnalyzeMode)->trigger();
    ASSERT_EQ(c.Mode(), gmAnalyzing);
    EXPECT_FALSE(makeBook->isEnabled());
    Form->Action(actAnalyzeMode)->trigger(); // released
    ASSERT_TRUE(WaitUntil([&] { return c.Mode() == gmIdle && !c.Engine()->FThinking(); }, 5000));
    EXPECT_TRUE(makeBook->isEnabled());

    // The command opens the dialog modally over the window; closed, it is gone.
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TfrmMakeBook*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "制作开局库");
        EXPECT_EQ(dialog->parentWidget(), Form.get());
        dialog->btnQuit->click();
    });
    poll.start(10);
    makeBook->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Form->findChildren<TfrmMakeBook*>().isEmpty());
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
    EXPECT_EQ(QString::fromStdString(Form->Document().FileName()), file);
    EXPECT_EQ(Slurp(QString::fromStdString(Form->Document().Journal().FileName())), JournalText(c.Game));
    EXPECT_TRUE(Form->RecordPanel()->MoveList()->toPlainText().startsWith("   1. 炮二平五  马８进７"))
        << Form->RecordPanel()->MoveList()->toPlainText().toStdString();
    EXPECT_EQ(Form->RecordPanel()->QipuGrid()->item(2, 1)->text(), "1-0");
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
    Form->Action(actFileOpen)->trigger();
    EXPECT_EQ(Form->Controller().Game.LastIndex(), 4);
    EXPECT_EQ(QString::fromStdString(Form->Document().FileName()), file);
    Prompt.FileToSave = Folder.filePath("out.pgn");
    Form->Action(actFileSaveAs)->trigger();
    EXPECT_EQ(Slurp(Folder.filePath("out.pgn")), MakePgnText(Form->Controller().Game));
    Form->Action(actFileSave)->trigger(); // to the same file, without asking
    EXPECT_EQ(QString::fromStdString(Form->Document().FileName()), Folder.filePath("out.pgn"));
    // A file that is not a game leaves the game alone.
    const QString bad = Folder.filePath("bad.mxq");
    std::ofstream(bad.toStdString()) << "junk";
    Form->FileOpen(bad);
    EXPECT_EQ(Form->Controller().Game.LastIndex(), 4);
    ASSERT_EQ(Prompt.Errors.size(), 1);
    EXPECT_TRUE(Prompt.Errors[0].contains("mxq"));
}

TEST_F(MainWindow, AFileOfSeveralGamesOffersTheListAndNeverSavesOverIt)
{
    Form->ShowFirstGame({});
    TGameController& c = Form->Controller();
    const QString file = Folder.filePath("several.pgn");
    std::ofstream(file.toStdString(), std::ios::binary)
        << Utf8ToGbk("[Event \"一\"]\n1. 炮二平五 马８进７ 1-0\n[Event \"二\"]\n1. C2.5 H8+7 2. H2+3 走马 *\n");
    Prompt.Answer = false;
    Form->FileOpen(file);
    EXPECT_EQ(Prompt.GamesOffered, 2);
    EXPECT_EQ(c.Game.LastIndex(), 0) << "cancelled: nothing opened";
    Prompt.Answer = true;
    Prompt.GameAnswer = 1;
    Form->FileOpen(file);
    EXPECT_EQ(c.Game.LastIndex(), 3);
    EXPECT_EQ(GbkToUtf8(c.Game.Event), "二");
    EXPECT_TRUE(Form->StatusText().contains("走马")) << Form->StatusText().toStdString();
    EXPECT_EQ(Form->Document().FileName(), "");
    // 保存 asks for a name, and the collection stays as it was.
    const std::string before = Slurp(file);
    Prompt.FileToSave = Folder.filePath("mine.pgn");
    Form->Action(actFileSave)->trigger();
    EXPECT_EQ(Prompt.SaveAsked, 1);
    EXPECT_EQ(Slurp(file), before);
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath("mine.pgn")));
    // Pasting the same text takes the first game and says there were two.
    QApplication::clipboard()->setText(QString::fromStdString(GbkToUtf8(before)));
    Form->Action(actPasteGameList)->trigger();
    EXPECT_EQ(c.Game.LastIndex(), 2);
    EXPECT_TRUE(Form->StatusText().contains("2")) << Form->StatusText().toStdString();
}

TEST_F(MainWindow, CopyAndPastePositionsAndGames)
{
    Form->ShowFirstGame({});
    TGameController& c = Form->Controller();
    c.LoadGame(SomeGame());
    Form->Action(actCopyGameList)->trigger();
    Form->Action(actFileNew)->trigger();
    EXPECT_EQ(c.Game.LastIndex(), 0);
    Form->Action(actPasteGameList)->trigger();
    EXPECT_EQ(c.Game.LastIndex(), 4);
    EXPECT_EQ(c.Game.Red, "") << "a pasted game keeps empty tags";
    EXPECT_EQ(c.Game.Result, "*");
    // One ply back black is to move: the pasted position turns the board.
    c.GoBack();
    Form->Action(actCopyPosition)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.Game.GetFenAt(3));
    Form->Action(actPastePosition)->trigger();
    EXPECT_EQ(c.Game.LastIndex(), 0);
    EXPECT_EQ(c.Game.GetFen(), SomeGame().GetFenAt(3));
    EXPECT_TRUE(Form->ccBoard()->Reverse()) << "black to move is shown at the bottom";
    // Bad texts change nothing.
    QApplication::clipboard()->setText("rnbakabnr/9 x");
    Form->Action(actPastePosition)->trigger();
    ASSERT_EQ(Prompt.Infos.size(), 1);
    EXPECT_EQ(Prompt.Infos[0], "无效的FEN串: rnbakabnr/9 x");
    QApplication::clipboard()->setText("no moves here");
    Form->Action(actPasteGameList)->trigger();
    ASSERT_EQ(Prompt.Errors.size(), 1);
    EXPECT_EQ(Prompt.Errors[0], "棋谱格式不正确");
    EXPECT_EQ(c.Game.GetFen(), SomeGame().GetFenAt(3));
}

// Start-up

TEST_F(MainWindowAlone, TheWindowComesAtOnceAndTheEngineStartsBehindTheFirstGame)
{
    const QString file = Folder.filePath("game.pgn");
    WritePgnFile(file.toStdString(), SomeGame());
    // As the program starts: the window with the new game, shown, the first game, then the engine.
    MakeWindow();
    TGameController& c = Form->Controller();
    EXPECT_EQ(c.Game.GetFen(), TccPosition().GetFen()) << "the new game stands before the engine is asked for";
    Form->show();
    Form->ShowFirstGame({file, "x"});
    QSignalSpy finished(Form.get(), &TfrmMain::EngineStartFinished);
    Form->StartEngine();
    EXPECT_EQ(Form->StatusText(), "引擎启动中…");
    EXPECT_EQ(finished.count(), 0) << "the start returns before the engine is up";
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.front().front().toBool());
    EXPECT_EQ(Form->StatusText(), "");
    EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join('|').toStdString();
    ASSERT_EQ(c.Game.LastIndex(), 4) << "the engine's start keeps the first game";
    EXPECT_EQ(c.Game.Red, "R");
    // The engine plays from there.
    Form->Action(actAiRed)->trigger();
    EXPECT_TRUE(WaitUntil([&] { return c.Game.LastIndex() == 5; })) << "the engine answered";
}

TEST_F(MainWindowAlone, AnEngineThatExitsWhileStartingIsOneFailedStart)
{
    QFile::remove(Folder.filePath("vantor"));
    {
        QFile script(Folder.filePath("vantor"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 3\n");
    }
    QFile::setPermissions(Folder.filePath("vantor"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    MakeWindow();
    Form->show();
    EXPECT_FALSE(StartEngine());
    QTest::qWait(200); // a late word of the ended process would come now
    EXPECT_EQ(Prompt.Errors, QStringList {"加载引擎失败!"})
        << "only the failed start is told: " << Prompt.Errors.join('|').toStdString();
    EXPECT_EQ(Prompt.ErrorTitles, QStringList {"提示信息"});
}

TEST_F(MainWindowAlone, AJournalFolderThatCannotBeMadeIsToldAndTheGameGoesOn)
{
    {
        QFile blocker(Folder.filePath("log"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("a file where the folder should be");
    }
    MakeWindow();
    Form->ShowFirstGame({});
    ASSERT_EQ(Prompt.Errors.size(), 1);
    EXPECT_TRUE(Prompt.Errors[0].startsWith("创建日志目录(" + ProgramFolder() + "log)失败, "))
        << Prompt.Errors[0].toStdString();
    EXPECT_EQ(Prompt.ErrorTitles, QStringList {"提示信息"});
    TGameController& c = Form->Controller();
    c.PlayMove(0xAA, 0xA7);
    EXPECT_EQ(c.Game.LastIndex(), 1) << "the game goes on without a journal";
    EXPECT_EQ(Slurp(Folder.filePath("log")), "a file where the folder should be");
}

// The save file

TEST_F(MainWindowAlone, EveryNewGameLetsGoOfTheSaveFile)
{
    MakeWindow();
    Form->ShowFirstGame({});
    const QString opened = Folder.filePath("opened.pgn");
    TccPosition longer = SomeGame();
    longer.AppendMove(TccPosition::IccsToMove("b0c2"));
    WritePgnFile(opened.toStdString(), longer);
    const std::string original = Slurp(opened);
    struct Case {
        TActionId command;
        const char* clipboard;
    };
    const std::string gameList = GbkToUtf8(GameListClipText(SomeGame()));
    const Case cases[] = {
        {actFileNew, "x"},
        {actPastePosition, TccPosition::StartFen},
        {actPasteGameList, gameList.c_str()},
    };
    for (const Case& k : cases) {
        Form->FileOpen(opened);
        ASSERT_EQ(Form->Document().FileName(), opened.toStdString());
        QApplication::clipboard()->setText(QString::fromUtf8(k.clipboard));
        Form->Action(k.command)->trigger();
        EXPECT_EQ(Form->Document().FileName(), "") << ActionTable()[k.command].Caption;
        const int asked = Prompt.SaveAsked;
        Prompt.FileToSave.clear(); // the user cancels
        Form->Action(actFileSave)->trigger();
        EXPECT_EQ(Prompt.SaveAsked, asked + 1) << ActionTable()[k.command].Caption << ": 保存 asks for a file";
        EXPECT_EQ(Slurp(opened), original) << ActionTable()[k.command].Caption << ": the opened file is kept";
    }
    EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join('|').toStdString();
}

// Dialogs, through the prompt

TEST_F(MainWindowAlone, TheLevelDialogSetsTheLevelAndItsClocks)
{
    MakeWindow();
    TEngineLevel level;
    level.LevelType = 2;
    level.MinPerGame = 5;
    Prompt.LevelAnswer = level;
    Prompt.Answer = false;
    Form->Action(actEngineLevel)->trigger();
    EXPECT_EQ(Prompt.LevelAsked, 1);
    EXPECT_EQ(Form->Level().LevelType, 0) << "cancelled";
    Prompt.Answer = true;
    Form->Action(actEngineLevel)->trigger();
    EXPECT_EQ(Form->Level().LevelType, 2);
    EXPECT_EQ(Form->Level().MinPerGame, 5);
    EXPECT_EQ(Form->LevelText().toStdString(), Form->Level().GetDescription());
    const TGameClocks& k = Form->Controller().Clocks;
    EXPECT_EQ(k.DisplayType, TGameClocks::dtLeftTime) << "game time shows the time left";
    EXPECT_EQ(k.RedRemaining, 5 * 60000);
}

TEST_F(MainWindowAlone, GoToAsksForAMoveOfTheGame)
{
    MakeWindow();
    TGameController& c = Form->Controller();
    c.LoadGame(SomeGame());
    Prompt.Answer = false;
    Prompt.MoveAnswer = 1;
    Form->Action(actGotoMove)->trigger();
    EXPECT_EQ(Prompt.MoveAsked, (std::vector<int> {0, 4, 4})) << "bounds and the current move";
    EXPECT_EQ(c.Game.Index, 4) << "cancelled";
    Prompt.Answer = true;
    Form->Action(actGotoMove)->trigger();
    EXPECT_EQ(c.Game.Index, 1);
    EXPECT_EQ(Form->Action(actGotoMove)->text(), "001/004");
}

TEST_F(MainWindowAlone, TheClockMenuAdjustsTheTimeLeft)
{
    MakeWindow();
    TGameClocks& k = Form->Controller().Clocks;
    k.RedRemaining = 1000;
    k.BlackRemaining = 2000;
    Prompt.RedAnswer = 90000;
    Prompt.BlackAnswer = -1; // black left as it is
    const QList<QAction*> items = Form->ClockPanel()->PopupMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "调整剩余时间");
    items[0]->trigger();
    EXPECT_EQ(Prompt.TimesAsked, (std::vector<int> {1000, 2000}));
    EXPECT_EQ(k.RedRemaining, 90000);
    EXPECT_EQ(k.BlackRemaining, 2000);
}

TEST_F(MainWindowAlone, GameInformationFromTheMenuAndTheGrid)
{
    MakeWindow();
    Form->ShowFirstGame({});
    TGameController& c = Form->Controller();
    const QString journal = QString::fromStdString(Form->Document().Journal().FileName());
    Prompt.Answer = false;
    Form->Action(actEditQipuInfo)->trigger();
    EXPECT_EQ(Prompt.GameInfoAsked, 1);
    EXPECT_EQ(c.Game.Red, "");
    EXPECT_EQ(Slurp(journal), "") << "nothing changed, nothing written";
    Prompt.Answer = true;
    Prompt.RedPlayerAnswer = "王五";
    Form->Action(actEditQipuInfo)->trigger();
    EXPECT_EQ(Form->RecordPanel()->QipuGrid()->item(0, 1)->text(), "王五");
    EXPECT_EQ(Slurp(journal), JournalText(c.Game)) << "the journal holds the new tags";
    Prompt.RedPlayerAnswer = "赵六";
    emit Form->RecordPanel()->QipuGrid()->cellDoubleClicked(1, 1);
    EXPECT_EQ(Prompt.GameInfoAsked, 3);
    EXPECT_EQ(Form->RecordPanel()->QipuGrid()->item(0, 1)->text(), "赵六");
}

TEST_F(MainWindowAlone, CommandsComeFromTheActionTable)
{
    MakeWindow();
    for (const TActionInfo& info : ActionTable()) {
        QAction* a = Form->Action(info.Id);
        ASSERT_NE(a, nullptr) << info.Caption;
        if (info.Id != actGotoMove) { // its caption shows the move counter
            EXPECT_EQ(a->text(), QString::fromUtf8(info.Caption));
        }
        EXPECT_EQ(a->isCheckable(), info.Checkable) << info.Caption;
        EXPECT_FALSE(a->associatedObjects().isEmpty()) << info.Caption << " is in no menu or toolbar";
    }
    EXPECT_EQ(Form->Action(actAiStop)->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(Form->Action(actGotoMove)->toolTip(), "到某一步");
}

// Debian's fairy-stockfish as the window's engine, in both of its dialects: it
// plays a whole game (an ending it mates quickly) on the demonstration.
TEST_F(MainWindowAlone, FairyStockfishPlaysAWholeGameInEitherDialect)
{
    const QString fairy = QStringLiteral("/usr/games/fairy-stockfish");
    if (!QFile::exists(fairy))
        GTEST_SKIP() << "fairy-stockfish is not installed";
    ASSERT_TRUE(QFile::link(fairy, Folder.filePath("fairy")));
    for (const char* dialect : {"uci", "ucci"}) {
        SCOPED_TRACE(dialect);
        TEngineSettings settings;
        settings.EngineFileName = "fairy";
        settings.EngineProtocol = dialect;
        settings.EngineOptions = "UCI_Variant=xiangqi";
        Prompt.Errors.clear();
        Form = std::make_unique<TfrmMain>(ProgramFolder(), &Resource, settings, &Prompt);
        Form->Level().Depth = 5;
        ASSERT_TRUE(StartEngine());
        TGameController& c = Form->Controller();
        c.StartNewGame("4k4/9/9/9/9/9/9/9/9/R2K1R3 w", false);
        Prompt.Answer = true;
        Form->Action(actDemo)->trigger();
        ASSERT_TRUE(c.DemoOn());
        ASSERT_TRUE(WaitUntil([&] { return c.Game.IsMated() || c.Game.LastIndex() >= 60; }, 120000));
        EXPECT_TRUE(c.Game.IsMated()) << "black is mated after " << c.Game.LastIndex() << " plies";
        EXPECT_EQ(c.Game.m_Side, 1);
        EXPECT_EQ(c.StatusText().toStdString(), "red mate.");
        EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join('|').toStdString();
        // Every move was checked against the rules when it was played; replayed here once more.
        TccPosition replay;
        replay.LoadFen(c.Game.GetFenAt(0));
        for (int i = 1; i <= c.Game.LastIndex(); ++i) {
            const THistoryMove& e = c.Game.m_MoveList[static_cast<size_t>(i)];
            ASSERT_TRUE(replay.IsLegalMove(e.SrcSq, e.DstSq)) << e.IccsText;
            replay.AppendMove(MakeMoveCode(e.SrcSq, e.DstSq));
        }
    }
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
    TfrmMain form(folder.path() + "/", &resource, TEngineSettings {}, &prompt);
    std::vector<bool> finished;
    QObject::connect(&form, &TfrmMain::EngineStartFinished, [&](bool ok) { finished.push_back(ok); });
    form.StartEngine();
    ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<bool> {false});
    // Whatever else the ended process could still cause has had its chance.
    WaitUntil([] { return false; }, 500);
    EXPECT_EQ(prompt.Errors.join(" | ").toStdString(), "加载引擎失败!");
}

} // namespace
