// The opening book in the main window: the book files of a program folder of
// the test's own, the panel, playing, editing and adding book moves, and the
// book moves the engine's side plays (the engine is the scripted fake).
#include "TestPositions.h"
#include "board/ccBoard.h"
#include "board/ccResource.h"
#include "engine/EventWait.h"
#include "rules/Gbk.h"
#include "rules/ccKeys.h"
#include "ui/BookPanel.h"
#include "ui/Prompt.h"
#include "ui/SearchLinePanel.h"
#include "ui/frmMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// Answers every question and dialog; the book dialog takes the values below.
class TBookPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { Boxes << text; }
    void Information(const QString&, const QString& text) override { Errors << text; }
    void Error(const QString& title, const QString& text) override { Errors << title + ": " + text; }
    void Message(const QString& title, const QString& text) override { Messages << title + ": " + text; }
    void About(const QString& text) override { Abouts << text; }
    bool Question(const QString& title, const QString& text) override
    {
        Questions << title + ": " + text;
        return Answer;
    }
    bool EditBookMove(TBookMoveEntry& entry, bool adding) override
    {
        Edited.push_back({entry, adding});
        if (Answer) {
            entry.Score = ScoreAnswer;
            entry.Win = 5;
            entry.Enable = EnableAnswer;
        }
        return Answer;
    }
    QStringList Boxes, Errors, Messages, Questions, Abouts;
    std::vector<std::pair<TBookMoveEntry, bool>> Edited;
    bool Answer = true;
    int ScoreAnswer = 77, EnableAnswer = 0;
};

TBookRow Row(const std::string& key, const char* iccs, int score, int enable)
{
    TBookRow r;
    r.Key = key;
    r.Move = MoveOf(iccs);
    r.Score = score;
    r.Win = score + 1;
    r.Draw = 3;
    r.Lost = 4;
    r.Enable = enable;
    return r;
}

std::string OwnKey(const TccPosition& p)
{
    return KeyText(GetBookKeys(p.m_Pieces.data(), p.m_Side).Key);
}
std::string MirrorKeyOf(const TccPosition& p)
{
    return KeyText(GetBookKeys(p.m_Pieces.data(), p.m_Side).MirrorKey);
}

// The positions the book knows: the start (its own key), and the start after
// 炮二平五 (only its mirror image, as after 炮八平五).
const std::vector<TBookRow>& BookRows()
{
    static const std::vector<TBookRow> rows = [] {
        const TccPosition start;
        const TccPosition cannon = PlayMoves(TccPosition::StartFen, {"h2e2"});
        return std::vector<TBookRow> {
            Row(OwnKey(start), "h2e2", 10, 1), Row(OwnKey(start), "b2e2", 50, 0), Row(OwnKey(start), "b0c2", 30, 1),
            Row(MirrorKeyOf(cannon), "b9c7", 8, 1), // 马８进７ on the real board
        };
    }();
    return rows;
}

// The text of a cell of the book panel.
QString Cell(const TBookPanel* panel, int row, int column)
{
    const QTableWidgetItem* item = panel->Table()->item(row, column);
    return item ? item->text() : QString();
}
QStringList Column(const TBookPanel* panel, int column)
{
    QStringList texts;
    for (int row = 0; row < panel->Table()->rowCount(); ++row)
        texts << Cell(panel, row, column);
    return texts;
}

// A window in a program folder of its own with the book above as vantor.obk
// and the fake engine as its engine; the engine starts only when asked.
struct BookWindow : ::testing::Test {
    QTemporaryDir Folder;
    TccResource Resource;
    TBookPrompt Prompt;
    std::unique_ptr<TfrmMain> Form;
    QStringList Sent;

    void SetUp() override
    {
        const QString bin = QStringLiteral(KELMIRA_BIN_DIR);
        ASSERT_TRUE(QFile::link(bin + "/png", Folder.filePath("png")));
        ASSERT_TRUE(QFile::copy(FAKE_ENGINE, Folder.filePath("fake")));
        QFile::setPermissions(Folder.filePath("fake"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        Resource.LoadImages(ProgramFolder() + "png");
    }
    QString ProgramFolder() const { return Folder.path() + "/"; }
    std::string BookPath() const { return (ProgramFolder() + "vantor.obk").toStdString(); }
    void MakeBook()
    {
        auto book = TBookFile::Create(BookPath());
        for (const TBookRow& r : BookRows())
            book->Insert(r);
    }
    void MakeWindow()
    {
        TEngineSettings settings;
        settings.EngineFileName = "fake";
        Form = std::make_unique<TfrmMain>(ProgramFolder(), &Resource, settings, &Prompt);
        QObject::connect(&Form->Controller(), &TGameController::EngineSent, [this](const QString& l) { Sent << l; });
    }
    // The fake engine with the script's answers to "go".
    bool StartEngine(const QByteArray& onGo)
    {
        QFile script(Folder.filePath("script.txt"));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("on uci: say id name fake | say uciok\non isready: say readyok\n" + onGo);
        script.close();
        qputenv("KELMIRA_FAKE_SCRIPT", Folder.filePath("script.txt").toUtf8());
        QSignalSpy finished(Form.get(), &TfrmMain::EngineStartFinished);
        Form->StartEngine();
        return finished.wait(30000) && finished.front().front().toBool();
    }
    TBookPanel* Panel() const { return Form->BookPanel(); }
    // A picture of the shown window, for review.
    void SavePicture(const char* name)
    {
        // As wide as the window makes itself on a screen of common width.
        Form->resize(Form->ccBoard()->width() + 700, Form->height());
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Form->resizeDocks({Form->SearchLinePanel()}, {460}, Qt::Horizontal);
        // Twice: the docks take their widths, then the table its scroll bars.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(KELMIRA_SCREENSHOT_DIR));
        EXPECT_TRUE(Form->grab().save(QStringLiteral(KELMIRA_SCREENSHOT_DIR) + "/" + name));
    }
    TGameController& Controller() { return Form->Controller(); }
    // A double click on the row, apart from the clicks before it.
    void DoubleClick(int row)
    {
        QTableWidget* table = Panel()->Table();
        const QRect cell = table->visualRect(table->model()->index(row, TBookPanel::colMove));
        QSignalSpy requested(Panel(), &TBookPanel::PlayRequested);
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, cell.center(), QApplication::doubleClickInterval() + 50);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(requested.size(), 1) << "the double click reached the panel";
    }
    void PlayUserMove(const char* iccs)
    {
        const int move = MoveOf(iccs);
        Controller().BoardClick(SrcOf(move));
        Controller().BoardClick(DstOf(move));
    }
};

TEST_F(BookWindow, AMissingCombinedBookIsToldOnceAndTheWindowGoesOnWithoutIt)
{
    MakeWindow();
    EXPECT_EQ(Prompt.Messages, QStringList {"错误信息: 开局库文件vantor.obk不存在。"});
    EXPECT_TRUE(Prompt.Boxes.isEmpty());
    EXPECT_EQ(Panel()->RowCount(), 0);
    PlayUserMove("h2e2");
    EXPECT_EQ(Controller().Game().LastIndex(), 1) << "the game goes on without a book";
    EXPECT_EQ(Prompt.Messages.size(), 1);
}

TEST_F(BookWindow, ABookThatIsNoDatabaseGoesToTheErrorBox)
{
    QFile junk(QString::fromStdString(BookPath()));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    MakeWindow();
    EXPECT_TRUE(Prompt.Messages.isEmpty());
    ASSERT_EQ(Prompt.Boxes.size(), 1);
    EXPECT_TRUE(Prompt.Boxes[0].contains(QString::fromStdString(BookPath()))) << Prompt.Boxes[0].toStdString();
    EXPECT_FALSE(Form->Controller().Books().BookServesSide(0));
}

TEST_F(BookWindow, ThePanelListsTheShownPositionsRowsEnabledFirstThenByScore)
{
    MakeBook();
    MakeWindow();
    EXPECT_TRUE(Prompt.Messages.isEmpty());
    EXPECT_TRUE(Prompt.Boxes.isEmpty());
    const TBookPanel* panel = Panel();
    EXPECT_EQ(panel->windowTitle(), "开局库信息");
    QTableWidget* table = panel->Table();
    QStringList captions;
    for (int column = 0; column < table->columnCount(); ++column)
        captions << table->horizontalHeaderItem(column)->text();
    EXPECT_EQ(captions,
        (QStringList {"开局库着法", "分数", "胜局数", "和局数", "负局数", "标志", "Fen", "Move", "", "允许"}));
    // Shown columns: width; hidden ones: none of them shows.
    const int widths[] = {81, 65, 63, 65, 63, -1, -1, -1, -1, 50};
    for (int column = 0; column < table->columnCount(); ++column) {
        EXPECT_EQ(table->isColumnHidden(column), widths[column] < 0) << column;
        if (widths[column] > 0) {
            EXPECT_EQ(table->columnWidth(column), widths[column]) << column;
        }
    }
    table->setColumnWidth(TBookPanel::colMove, 30);
    EXPECT_EQ(table->columnWidth(TBookPanel::colMove), 81) << "no narrower than its least width";

    EXPECT_EQ(Column(panel, TBookPanel::colMove), (QStringList {"马八进七", "炮二平五", "炮八平五"}));
    EXPECT_EQ(Column(panel, TBookPanel::colScore), (QStringList {"30", "10", "50"}));
    EXPECT_EQ(Column(panel, TBookPanel::colWin), (QStringList {"31", "11", "51"}));
    EXPECT_EQ(Column(panel, TBookPanel::colDraw), (QStringList {"3", "3", "3"}));
    EXPECT_EQ(Column(panel, TBookPanel::colLost), (QStringList {"4", "4", "4"}));
    EXPECT_EQ(Column(panel, TBookPanel::colEnable), (QStringList {"Y", "Y", "N"}));
    EXPECT_EQ(Cell(panel, 0, TBookPanel::colFen), QString::fromStdString(OwnKey(TccPosition())));
    EXPECT_EQ(Cell(panel, 0, TBookPanel::colStoredMove), QString::number(MoveOf("b0c2")));
    EXPECT_EQ(Cell(panel, 0, TBookPanel::colRealMove), QString::number(MoveOf("b0c2")));
    EXPECT_EQ(table->item(0, TBookPanel::colMove)->textAlignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(table->item(0, TBookPanel::colScore)->textAlignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(table->verticalHeaderItem(0)->text(), "▶") << "the focused row is marked";
    EXPECT_EQ(Form->BookCaption()->text(), "综合开局库");
    EXPECT_FALSE(Form->BookCaption()->isEnabled());
    EXPECT_TRUE(Form->Action(actOwnBook)->isChecked()) << "the book is on from the start";

    // A new game empties the panel before its first lookup; a side no book
    // serves keeps the rows shown.
    Form->Controller().Books().CloseBooks();
    Form->Action(actFileNew)->trigger();
    EXPECT_EQ(panel->RowCount(), 0);
    Form->Controller().Books().OpenBooks(BookPath());
    Form->Action(actFileNew)->trigger();
    EXPECT_EQ(panel->RowCount(), 3);
    Form->Controller().Books().CloseBooks();
    PlayUserMove("h2e2");
    EXPECT_EQ(panel->RowCount(), 3);

    // A picture of the window with the panel filled, for review.
    Form->Controller().Books().OpenBooks(BookPath());
    Form->Action(actFileNew)->trigger();
    SavePicture("book-panel.png");
    Form->close();
    EXPECT_FALSE(Form->Controller().Books().IsOpen(TOpeningBooks::bkCombined)) << "closed with the window";
}

TEST_F(BookWindow, TheStarterBookOfTheProgramFolderAnswersAFirstStart)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELMIRA_BIN_DIR) + "/vantor.obk", QString::fromStdString(BookPath())));
    MakeWindow();
    EXPECT_TRUE(Prompt.Messages.isEmpty()) << Prompt.Messages.join('|').toStdString();
    EXPECT_TRUE(Prompt.Boxes.isEmpty()) << Prompt.Boxes.join('|').toStdString();
    Form->Action(actFileNew)->trigger();
    ASSERT_GE(Panel()->RowCount(), 5) << "the usual first moves of masters";
    EXPECT_EQ(Column(Panel(), TBookPanel::colMove).front(), "炮二平五");
    EXPECT_GT(Column(Panel(), TBookPanel::colScore).front().toInt(), 1000);
    SavePicture("book-panel-starter.png");
}

TEST_F(BookWindow, TheAboutBoxCreditsTheDataTheStarterBookIsMadeFrom)
{
    MakeWindow();
    Form->Action(actHelpAbout)->trigger();
    ASSERT_EQ(Prompt.Abouts.size(), 1);
    const QString about = Prompt.Abouts.back();
    for (const char* part :
        {"Chinese Chess Practical Dataset", "github.com/Yvonne761/Chinese-Chess-Practical-Dataset", "CC BY 4.0"})
        EXPECT_TRUE(about.contains(QString::fromUtf8(part))) << about.toStdString();
}

TEST_F(BookWindow, AMirroredOnlyPositionShowsTheMovesOfTheRealBoard)
{
    MakeBook();
    MakeWindow();
    PlayUserMove("h2e2");
    ASSERT_EQ(Panel()->RowCount(), 1);
    const TBookMoveEntry& e = Panel()->Entry(0);
    EXPECT_EQ(e.RealMove, MoveOf("h9g7"));
    EXPECT_EQ(e.Move, MoveOf("b9c7")) << "as stored";
    EXPECT_EQ(Cell(Panel(), 0, TBookPanel::colMove), "马８进７");
    EXPECT_EQ(Cell(Panel(), 0, TBookPanel::colRealMove), QString::number(MoveOf("h9g7")));
    EXPECT_EQ(Cell(Panel(), 0, TBookPanel::colFen),
        QString::fromStdString(MirrorKeyOf(PlayMoves(TccPosition::StartFen, {"h2e2"}))));
}

TEST_F(BookWindow, TheEnginesSidePlaysTheBookMoveWithoutSearchingWhileTheBookIsOn)
{
    MakeBook();
    MakeWindow();
    ASSERT_TRUE(StartEngine("on go: say bestmove b2e2\n"));
    TGameController& c = Controller();
    Form->Action(actAiRed)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return c.Game().LastIndex() == 1; }));
    EXPECT_EQ(Moves(c.Game()), std::vector<std::string> {"b0c2"}) << "the best enabled row";
    EXPECT_FALSE(Sent.filter(QRegularExpression("^go")).size() > 0) << Sent.join('|').toStdString();

    Form->Action(actOwnBook)->trigger();
    EXPECT_FALSE(Form->Action(actOwnBook)->isChecked());
    Form->Action(actFileNew)->trigger();
    Form->Action(actAiRed)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return c.Game().LastIndex() == 1; }));
    EXPECT_EQ(Moves(c.Game()), std::vector<std::string> {"b2e2"}) << "the engine's answer";
    EXPECT_EQ(Sent.filter(QRegularExpression("^go")).size(), 1) << Sent.join('|').toStdString();
    EXPECT_TRUE(Prompt.Boxes.isEmpty()) << Prompt.Boxes.join('|').toStdString();
}

TEST_F(BookWindow, ADoubleClickPlaysTheRowsMoveUnlessItMustNot)
{
    MakeBook();
    MakeWindow();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(StartEngine("")); // it searches and never answers
    TGameController& c = Controller();

    // The demonstration plays both sides: no row is played into it.
    Form->Action(actOwnBook)->trigger();
    Form->Action(actDemo)->trigger();
    ASSERT_EQ(c.Mode(), TGameMode::Demo);
    DoubleClick(1);
    EXPECT_EQ(c.Game().LastIndex(), 0);
    Form->Action(actDemo)->trigger();
    ASSERT_FALSE(c.DemoOn());

    // No book serves the side to move: the rows may be another position's.
    Form->Controller().Books().CloseBooks();
    DoubleClick(1);
    EXPECT_EQ(c.Game().LastIndex(), 0);
    Form->Controller().Books().OpenBooks(BookPath());

    // Linked, the other program's user plays the sides the engine does not.
    c.SetLink(true, TLinkMode::Automatic);
    DoubleClick(1);
    EXPECT_EQ(c.Game().LastIndex(), 0);
    c.SetEngineRole(TEngineRole::Red); // searches, never answers
    DoubleClick(1);
    EXPECT_EQ(Moves(c.Game()), std::vector<std::string> {"h2e2"}) << "the engine's side";
    c.SetEngineRole(TEngineRole::None);
    c.LinkLost();
    Form->Action(actFileNew)->trigger();

    DoubleClick(1);
    EXPECT_EQ(Moves(c.Game()), std::vector<std::string> {"h2e2"}) << "the second row, 炮二平五";
    EXPECT_EQ(Panel()->RowCount(), 1) << "the next position looked up";
    EXPECT_TRUE(Prompt.Boxes.isEmpty()) << Prompt.Boxes.join('|').toStdString();
}

TEST_F(BookWindow, AnEditedRowTakesItsPlaceAtOnceAndAnotherPositionsRowCanBeDeleted)
{
    MakeBook();
    {
        // A row stored under the start position's key whose move is black's: no move here.
        TBookFile book(BookPath());
        book.Insert(Row(OwnKey(TccPosition()), "a9a8", 99, 1));
    }
    MakeWindow();
    TBookPanel* panel = Panel();
    ASSERT_EQ(Column(panel, TBookPanel::colMove), (QStringList {"马八进七", "炮二平五", "炮八平五", "a9a8"}));
    const QTableWidgetItem* foreign = panel->Table()->item(3, TBookPanel::colMove);
    EXPECT_EQ(foreign->foreground().color(), QColor(Qt::gray)) << "shown, and marked as no move here";
    EXPECT_FALSE(foreign->toolTip().isEmpty());
    EXPECT_TRUE(panel->Table()->item(0, TBookPanel::colMove)->toolTip().isEmpty());
    // It is never played.
    DoubleClick(3);
    EXPECT_EQ(Controller().Game().LastIndex(), 0);
    // 炮二平五 edited to the best score: first at once, not at the next move.
    Prompt.ScoreAnswer = 99;
    Prompt.EnableAnswer = 1;
    panel->Table()->setCurrentCell(1, 0);
    panel->EditAction()->trigger();
    EXPECT_EQ(Column(panel, TBookPanel::colMove), (QStringList {"炮二平五", "马八进七", "炮八平五", "a9a8"}));
    EXPECT_EQ(Cell(panel, 0, TBookPanel::colScore), "99");
    // The foreign row can be reached and deleted.
    panel->Table()->setCurrentCell(3, 0);
    panel->DeleteAction()->trigger();
    EXPECT_EQ(Prompt.Questions.back(), "提示信息: 确定要删除开局库着法 <a9a8> 吗?");
    EXPECT_EQ(Column(panel, TBookPanel::colMove), (QStringList {"炮二平五", "马八进七", "炮八平五"}));
}

TEST_F(BookWindow, ThePopupMenuEditsAndDeletesTheFocusedRow)
{
    MakeBook();
    MakeWindow();
    TBookPanel* panel = Panel();
    QTableWidget* table = panel->Table();
    table->setCurrentCell(-1, -1);
    EXPECT_FALSE(panel->EditAction()->isEnabled()) << "no focused row";
    EXPECT_FALSE(panel->DeleteAction()->isEnabled());
    EXPECT_EQ(panel->PopupMenu()->actions().size(), 2);
    EXPECT_EQ(panel->EditAction()->text(), "编辑(&E)");
    EXPECT_EQ(panel->DeleteAction()->text(), "删除(&D)");
    table->setCurrentCell(1, 0);
    ASSERT_TRUE(panel->EditAction()->isEnabled());
    ASSERT_TRUE(panel->DeleteAction()->isEnabled());

    // Editing: cancelled, then taken; the row shows the new values at once, and the book holds them.
    Prompt.Answer = false;
    panel->EditAction()->trigger();
    EXPECT_EQ(Cell(panel, 1, TBookPanel::colScore), "10");
    Prompt.Answer = true;
    panel->EditAction()->trigger();
    ASSERT_EQ(Prompt.Edited.size(), 2u);
    EXPECT_FALSE(Prompt.Edited[1].second) << "editing, not adding";
    EXPECT_EQ(GbkToUtf8(Prompt.Edited[1].first.MoveText), "炮二平五");
    EXPECT_EQ(Cell(panel, 1, TBookPanel::colScore), "77");
    EXPECT_EQ(Cell(panel, 1, TBookPanel::colWin), "5");
    EXPECT_EQ(Cell(panel, 1, TBookPanel::colEnable), "N");
    TccPosition shown = Controller().Game();
    Form->Controller().Books().QueryBook(shown);
    const TBookMoveEntrys& stored = Form->Controller().Books().BookMoves();
    const auto h2e2 = std::find_if(
        stored.begin(), stored.end(), [](const TBookMoveEntry& e) { return e.RealMove == MoveOf("h2e2"); });
    ASSERT_NE(h2e2, stored.end());
    EXPECT_EQ(h2e2->Score, 77);
    EXPECT_EQ(h2e2->Enable, 0);

    // Deleting asks first; No keeps the row.
    table->setCurrentCell(0, 0);
    Prompt.Answer = false;
    panel->DeleteAction()->trigger();
    EXPECT_EQ(Prompt.Questions, QStringList {"提示信息: 确定要删除开局库着法 <马八进七> 吗?"});
    EXPECT_EQ(panel->RowCount(), 3);
    Prompt.Answer = true;
    panel->DeleteAction()->trigger();
    EXPECT_EQ(Column(panel, TBookPanel::colMove), (QStringList {"炮二平五", "炮八平五"})) << "looked up again";
    EXPECT_TRUE(Prompt.Boxes.isEmpty()) << Prompt.Boxes.join('|').toStdString();
}

TEST_F(BookWindow, ACtrlClickAddsTheMoveOnceAfterTheDialog)
{
    MakeBook();
    MakeWindow();
    TGameController& c = Controller();
    const int move = MoveOf("c3c4");
    auto ctrlClick = [&] {
        c.BoardClick(SrcOf(move));
        c.BoardClick(DstOf(move), true);
    };
    Prompt.Answer = false;
    ctrlClick();
    ASSERT_EQ(Prompt.Edited.size(), 1u);
    EXPECT_EQ(c.Game().LastIndex(), 0) << "the move is shown, not played";
    EXPECT_EQ(Panel()->RowCount(), 3) << "cancelled";

    Prompt.Answer = true;
    Prompt.ScoreAnswer = 40;
    Prompt.EnableAnswer = 1;
    ctrlClick();
    ASSERT_EQ(Prompt.Edited.size(), 2u);
    const auto& [offered, adding] = Prompt.Edited[1];
    EXPECT_TRUE(adding);
    EXPECT_EQ(GbkToUtf8(offered.MoveText), "兵七进一");
    EXPECT_EQ(std::vector<int>({offered.Score, offered.Win, offered.Draw, offered.Lost, offered.Enable}),
        std::vector<int>({2, 1, 0, 0, 1}));
    EXPECT_EQ(Column(Panel(), TBookPanel::colMove), (QStringList {"兵七进一", "马八进七", "炮二平五", "炮八平五"}));
    EXPECT_EQ(Cell(Panel(), 0, TBookPanel::colScore), "40");

    ctrlClick();
    EXPECT_EQ(Prompt.Edited.size(), 2u) << "no dialog for a move the book has";
    EXPECT_EQ(Prompt.Errors, QStringList {"提示信息: 开局库已经有该着法!"});
    EXPECT_EQ(Panel()->RowCount(), 4);
    EXPECT_TRUE(Prompt.Boxes.isEmpty()) << Prompt.Boxes.join('|').toStdString();
}

} // namespace
