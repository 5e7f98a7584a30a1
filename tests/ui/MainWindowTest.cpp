// The main window with the real vantor in a program folder of its own: the
// user plays by clicks, the engine answers, a demonstration runs.
#include "board/ccBoard.h"
#include "board/ccResource.h"
#include "rules/ccMoveGen.h"
#include "ui/Prompt.h"
#include "ui/frmMain.h"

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
    QStringList Errors, Infos, Questions;
    bool Answer = true;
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

} // namespace
