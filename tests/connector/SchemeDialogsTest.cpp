/*
 * Drives the scheme manager and the scheme editor without a real screen, a user or real time, and
 * checks what they show and store. The fixture keeps a fresh database with three schemes, a fake
 * screen with a painted board, fake timers and a prompt that records each box. Manager tests click
 * its buttons and replace RunEditor, so that the nested editor is filled in and closed from a
 * lambda. Editor tests play the spy drag as SpyPress, SpyMove and SpyRelease, where the first move
 * into a window marks it and a further move there calibrates. Results are read back through a new
 * TConnStore, so they show what reached the table.
 */
#include "ui/SchemeDialogs.h"

#include "board/MiniBoard.h"
#include "connector/Connector.h"
#include "connector/Recognition.h"
#include "db/Sqlite.h"
#include "ui/Prompt.h"
#include "ui/SchemeTestView.h"

#include "FakeScreen.h"
#include "FakeTimers.h"
#include "TempDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Notes every box; questions get the answer the test sets.
class TScriptedPrompt : public IPrompt {
public:
    // ErrorBox has no title, so its text is noted bare. The other boxes are noted as "title:
    // text", which lets one string comparison check both.
    void ErrorBox(const QString& text) override { Errors << text; }
    // Information shares its list with Message, so a test sees that a notice was given but not by
    // which of the two calls.
    void Information(const QString& title, const QString& text) override { Messages << title + ": " + text; }
    void Error(const QString& title, const QString& text) override { Errors << title + ": " + text; }
    void Message(const QString& title, const QString& text) override { Messages << title + ": " + text; }
    bool Question(const QString& title, const QString& text) override
    {
        // The question is noted before the answer goes back, so a refused question is counted as
        // well.
        Questions << title + ": " + text;
        return Answer;
    }
    // The lists grow until a test clears them. A test looping over cases has to clear Errors
    // itself or expect the sum.
    QStringList Errors, Messages, Questions;
    bool Answer = false;
};

// Builds a scheme with a value in every field set here, so that a field lost in copying or storing
// makes a comparison with ==  fail.
TConnConfig Scheme(const std::string& name, const std::string& title)
{
    TConnConfig c;
    c.proj_name = name;
    c.title = title;
    c.x = 31;
    c.y = 42;
    c.formx = 41;
    c.formy = 92;
    c.mask_radius = 7;
    c.square_width = 39;
    // Code 0 gets no signature. The others get different values, 5001 for code 1, 5002 for code 2
    // and so on, so swapped signatures are noticed too.
    for (int code = 1; code < PieceCodeCount; ++code)
        c.SetSignature(code, 5000 + code);
    return c;
}

// Joins the two columns of each top-level row as "name|title", in the order shown, so one
// comparison covers content, order and row count.
QStringList RowTexts(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
    return rows;
}

// Common ground for the manager and editor tests. GoogleTest builds a new object for each test, so
// no scheme, window or noted message carries over to the next one.
class SchemeDialogsTest : public ::testing::Test {
protected:
    // Must stay in front of Db: members are built in this order and destroyed in reverse, so the
    // directory is there when the database opens and outlives it.
    TTempDir Dir;
    TSqliteDatabase Db {Dir.File("connect.bin"), TSqliteDatabase::omCreate};
    TFakeScreen Screen;
    TFakeTimers Timers;
    TScriptedPrompt Prompt;
    // Gives Origin 30 and Pitch 40. The centre of the top-left rook is therefore at (30, 30) in
    // the board window, and a calibrated square_width is 40 - 1 = 39.
    TFakeBoard Board {30, 40};

    void SetUp() override
    {
        // The database file is new, so the table has to be ensured before the first Save.
        TConnStore::EnsureTable(Db);
        TConnStore store(Db);
        // The second argument of Save names the row to be replaced. It is empty here because these
        // are new schemes, and they keep this order as rows 0, 1 and 2.
        store.Save(Scheme("甲", "XQ;对局"), "");
        store.Save(Scheme("乙", "象棋"), "");
        store.Save(Scheme("丙", "棋桥"), "");
    }
    // Lists the names in table order, straight from the database and not from a dialog's own list,
    // so the two can be compared.
    std::vector<std::string> StoredNames()
    {
        std::vector<std::string> names;
        for (const TConnConfig& c : TConnStore(Db).List())
            names.push_back(c.proj_name);
        return names;
    }
    // The other program: a top-level window with the board in a child, in the
    // initial position with red at the bottom. Returns the board window.
    TWindowId OpenBoard(const std::string& title)
    {
        // The top-level window leaves a margin of 10 at the left and right, 40 above and 20 below
        // the board. With its corner at (0, 0), the rook at (30, 30) in the board is at (40, 70)
        // on the screen.
        const TWindowId top = Screen.Add(0, {0, 0, Board.Width() + 20, Board.Height() + 60}, title);
        const TWindowId board = Screen.Add(top, {10, 40, Board.Width(), Board.Height()}, "");
        Board.Paint(Screen, board, CodesFromPlacement(InitialPlacement));
        return board;
    }
};

// Manager

TEST_F(SchemeDialogsTest, TheListShowsEverySchemeAndSelectsTheGivenOne)
{
    // A name that is not stored and an empty name both fall back to row 0.
    const struct {
        std::string current;
        int row;
    } cases[] = {{"乙", 1}, {"丙", 2}, {"丁", 0}, {"", 0}};
    for (const auto& c : cases) {
        TfrmViewConfig manager(Db, Screen, Timers, &Prompt, c.current);
        EXPECT_EQ(RowTexts(manager.cxtlConfig), QStringList({"甲|XQ;对局", "乙|象棋", "丙|棋桥"}));
        EXPECT_EQ(manager.CurrentRow(), c.row) << c.current;
        EXPECT_EQ(manager.cxtlConfig->headerItem()->text(0), "方案名称");
        EXPECT_EQ(manager.cxtlConfig->headerItem()->text(1), "窗口标题关键字");
        EXPECT_TRUE(manager.btnTest->isEnabled());
        EXPECT_FALSE(manager.btnEndTest->isEnabled());
    }
}

TEST_F(SchemeDialogsTest, AddStartsFromACopyOfTheSelectedSchemeWithAnEmptyName)
{
    TfrmViewConfig manager(Db, Screen, Timers, &Prompt, "乙");
    manager.move(120, 80);
    QString caption, shownName, shownTitle;
    TConnConfig opened;
    QPoint where;
    // Takes the place of running the dialog, so no event loop waits for a user. The manager goes
    // by the returned result, which is why it must be read after the click on OK.
    manager.RunEditor = [&](TfrmEditConfig& editor) {
        caption = editor.windowTitle();
        shownName = editor.edtProjName->text();
        shownTitle = editor.edtHwndCaption->text();
        opened = editor.Scheme();
        where = editor.pos();
        // The blanks around the name check trimming: the row, the table and SavedName are all
        // expected to hold the bare "丁".
        editor.edtProjName->setText("  丁 ");
        editor.btnOK->click();
        return editor.result();
    };
    manager.btnAdd->click();
    EXPECT_EQ(caption, "增加方案");
    EXPECT_EQ(shownName, "");
    EXPECT_EQ(shownTitle, "象棋");
    // Differs from the stored "乙" in the name alone, so the coordinates, square width and
    // signatures must have been copied as well.
    TConnConfig expected = Scheme("", "象棋");
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(where, QPoint(120, 80)) << "the editor opens where the manager is";

    EXPECT_EQ(RowTexts(manager.cxtlConfig), QStringList({"甲|XQ;对局", "乙|象棋", "丙|棋桥", "丁|象棋"}));
    EXPECT_EQ(manager.CurrentRow(), 3);
    EXPECT_TRUE(manager.cxtlConfig->topLevelItem(3)->isSelected());
    EXPECT_EQ(manager.SavedName(), "丁") << "the new scheme is the one the caller gets";
    // The same scheme with the new name must be found both in the manager's list and in the table,
    // so the two have not drifted apart.
    expected.proj_name = "丁";
    EXPECT_EQ(manager.Schemes().back(), expected);
    EXPECT_EQ(TConnStore(Db).Find("丁"), expected);
    EXPECT_EQ(StoredNames(), (std::vector<std::string> {"甲", "乙", "丙", "丁"}));
}

TEST_F(SchemeDialogsTest, EditUpdatesTheRowAndCancelLeavesEverything)
{
    TfrmViewConfig manager(Db, Screen, Timers, &Prompt, "乙");
    // The cancelled pass comes first because it expects the untouched "乙". The accepted pass then
    // works on the same manager and row.
    for (const bool ok : {false, true}) {
        QString caption;
        manager.RunEditor = [&](TfrmEditConfig& editor) {
            caption = editor.windowTitle();
            editor.edtProjName->setText("乙二");
            editor.edtHwndCaption->setText("象棋;棋谱");
            (ok ? editor.btnOK : editor.btnCancel)->click();
            return editor.result();
        };
        manager.btnEdit->click();
        EXPECT_EQ(caption, "修改方案");
        if (!ok) {
            EXPECT_EQ(RowTexts(manager.cxtlConfig)[1], "乙|象棋");
            EXPECT_EQ(StoredNames(), (std::vector<std::string> {"甲", "乙", "丙"}));
        }
    }
    // The edited scheme stays in row 1 here, although saving moves it to the end of the table. The
    // order in an open manager can thus differ from that of one opened later.
    EXPECT_EQ(RowTexts(manager.cxtlConfig), QStringList({"甲|XQ;对局", "乙二|象棋;棋谱", "丙|棋桥"}));
    EXPECT_EQ(manager.Schemes()[1].proj_name, "乙二");
    EXPECT_EQ(manager.Schemes()[1].square_width, 39);
    // A rename replaces the row: the former name must be gone, not left beside the new one.
    EXPECT_FALSE(TConnStore(Db).Find("乙"));
    EXPECT_EQ(TConnStore(Db).Find("乙二")->title, "象棋;棋谱");
    EXPECT_TRUE(Prompt.Errors.isEmpty());
}

TEST_F(SchemeDialogsTest, DeleteAsksWithTheNameAndRemovesOnlyOnYes)
{
    TfrmViewConfig manager(Db, Screen, Timers, &Prompt, "乙");
    Prompt.Answer = false;
    manager.btnDelete->click();
    EXPECT_EQ(Prompt.Questions, QStringList({"提示信息: 确定要删除连接方案 <乙> 吗?"}));
    EXPECT_EQ(manager.cxtlConfig->topLevelItemCount(), 3);
    EXPECT_EQ(StoredNames(), (std::vector<std::string> {"甲", "乙", "丙"}));

    Prompt.Answer = true;
    manager.btnDelete->click();
    // Two in all, because the refused question is still in the list.
    EXPECT_EQ(Prompt.Questions.size(), 2);
    EXPECT_EQ(RowTexts(manager.cxtlConfig), QStringList({"甲|XQ;对局", "丙|棋桥"}));
    // Rows and Schemes() are addressed by the same index. After row 1 is removed, "丙" must move up
    // in both, or a later edit would hit the wrong scheme.
    ASSERT_EQ(manager.Schemes().size(), 2u);
    EXPECT_EQ(manager.Schemes()[1].proj_name, "丙");
    EXPECT_EQ(StoredNames(), (std::vector<std::string> {"甲", "丙"}));
}

TEST_F(SchemeDialogsTest, TheTestShowsTheReadingUntilTheRowChanges)
{
    // The keyword "XQ;对局" matches this title through its first part alone: "XQ" occurs in it and
    // "对局" does not.
    const TWindowId board = OpenBoard("XQ - 空闲");
    TConnConfig calibrated = Scheme("甲", "XQ;对局");
    // The point is given in the board window's own coordinates, here the rook's centre. The
    // made-up signatures of Scheme() would not recognise the painted pieces, so the test needs
    // real ones.
    ASSERT_TRUE(Calibrate(Screen, board, {30, 30}, calibrated));
    TConnStore(Db).Save(calibrated, "甲");

    // Saving "甲" again has left the table as 乙, 丙, 甲, hence row 2 below. The manager is opened
    // after that save so that it loads the calibrated scheme.
    TfrmViewConfig manager(Db, Screen, Timers, &Prompt, "甲");
    ASSERT_EQ(manager.CurrentRow(), 2) << "a saved scheme goes to the end of the table";
    manager.btnTest->click();
    ASSERT_TRUE(manager.Testing());
    EXPECT_FALSE(manager.btnTest->isEnabled());
    EXPECT_TRUE(manager.btnEndTest->isEnabled());
    // Lets one interval pass without waiting; the reading is checked after this tick.
    Timers.Advance(TSchemeTester::Interval);
    EXPECT_EQ(manager.TestView->Board()->Codes, CodesFromPlacement(InitialPlacement));
    // The other program shows a move: the next tick shows it too.
    const std::string moved = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR";
    // The row 1C5C1 has become 1C2C4: the cannon on h2 now stands on e2.
    Board.Paint(Screen, board, CodesFromPlacement(moved));
    Timers.Advance(TSchemeTester::Interval);
    EXPECT_EQ(manager.TestView->Board()->Codes, CodesFromPlacement(moved));

    // Choosing another row ends the test, swaps the buttons back and empties the board, so the old
    // reading is not shown beside a scheme it does not belong to.
    manager.SetCurrentRow(0);
    EXPECT_FALSE(manager.Testing());
    EXPECT_TRUE(manager.btnTest->isEnabled());
    EXPECT_FALSE(manager.btnEndTest->isEnabled());
    EXPECT_EQ(manager.TestView->Board()->Codes, (std::array<int, 90> {}));
    EXPECT_TRUE(Prompt.Messages.isEmpty());

    // A test that was ended by a row change can be started again; this time the button ends it.
    manager.SetCurrentRow(2);
    manager.btnTest->click();
    ASSERT_TRUE(manager.Testing());
    manager.btnEndTest->click();
    EXPECT_FALSE(manager.Testing());
    EXPECT_TRUE(manager.btnTest->isEnabled());
}

TEST_F(SchemeDialogsTest, ATestWithoutAMatchingWindowSaysSoWithTheWholeTitle)
{
    OpenBoard("别的程序");
    TfrmViewConfig manager(Db, Screen, Timers, &Prompt, "甲");
    manager.btnTest->click();
    EXPECT_FALSE(manager.Testing());
    // The message quotes the keyword with both its parts, not just the one looked for last.
    EXPECT_EQ(Prompt.Messages, QStringList({"提示信息: 没找到标题包含 <XQ;对局> 的窗口."}));
    EXPECT_TRUE(manager.btnTest->isEnabled());
    EXPECT_FALSE(manager.btnEndTest->isEnabled());
}

// Editor

TEST_F(SchemeDialogsTest, OkChecksTheNameAndTitleAndKeepsTheDialogOpenOnErrors)
{
    // The failing cases stand first because they compare the table with 甲, 乙, 丙. Once " 甲 " is
    // accepted, the order is 乙, 丙, 甲 and that comparison would no longer hold.
    const struct {
        std::string name, title;
        QString error; // empty: stored under name
    } cases[] = {
        {"", "XQ", "提示信息: 方案名称不能为空！"},
        {"   ", "XQ", "提示信息: 方案名称不能为空！"},
        {"甲", " \t", "提示信息: 窗口标题关键字不能为空！"},
        {"乙", "XQ", "提示信息: 方案名称重复!"},
        {" 甲 ", " XQ ", ""}, // its own name is no clash
        {"戊", "XQ", ""},
    };
    for (const auto& c : cases) {
        Prompt.Errors.clear();
        // Each case edits the stored "甲" in a new dialog, so a name or title typed in a failed
        // case does not leak into the next.
        TfrmEditConfig editor(Db, Screen, &Prompt, TConnStore(Db).Find("甲").value_or(Scheme("甲", "XQ")));
        editor.show();
        editor.edtProjName->setText(QString::fromStdString(c.name));
        editor.edtHwndCaption->setText(QString::fromStdString(c.title));
        editor.btnOK->click();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(Prompt.Errors, QStringList({c.error})) << c.name;
            EXPECT_TRUE(editor.isVisible()) << c.name;
            EXPECT_EQ(StoredNames(), (std::vector<std::string> {"甲", "乙", "丙"}));
        } else {
            EXPECT_TRUE(Prompt.Errors.isEmpty()) << c.name;
            EXPECT_FALSE(editor.isVisible()) << c.name;
            EXPECT_EQ(editor.result(), QDialog::Accepted);
            const std::string stored = c.name == " 甲 " ? "甲" : c.name;
            EXPECT_EQ(TConnStore(Db).Find(stored)->title, "XQ") << c.name;
            // A replaced scheme goes to the end of the table, under its old name as well as under
            // a new one.
            EXPECT_EQ(StoredNames().back(), stored);
            EXPECT_EQ(StoredNames().size(), 3u) << "the former row is replaced";
        }
    }
}

TEST_F(SchemeDialogsTest, TheSpyMarksAWindowThenCalibratesFromTheNextMove)
{
    // Covers the whole screen and is added before the program, so the board's window lies above
    // it. It serves as the other window to drag to later.
    const TWindowId desk = Screen.Add(0, {0, 0, 1280, 1024}, "桌面");
    const TWindowId board = OpenBoard("XQ - 对局中");
    TfrmEditConfig editor(Db, Screen, &Prompt, TConnConfig {});
    // Keeps the editor clear of the points used below, (40, 70) and (1000, 100), since moves over
    // the editor itself are ignored.
    editor.move(600, 300);
    editor.show();
    EXPECT_EQ(editor.windowTitle(), "增加方案");
    const QPoint rook(10 + Board.Origin, 40 + Board.Origin); // black's rook on a9, on the screen

    editor.SpyMove(rook);
    EXPECT_EQ(editor.MarkedWindow(), 0u) << "no drag, no spying";

    editor.SpyPress();
    EXPECT_TRUE(editor.Dragging());
    EXPECT_FALSE(editor.imgSpy->isVisible());
    // Entering a window only marks it and fills in the two edits. Calibration waits for another
    // move in the same window.
    editor.SpyMove(rook);
    EXPECT_EQ(editor.MarkedWindow(), board);
    EXPECT_TRUE(editor.Frame()->isVisible());
    EXPECT_EQ(editor.Frame()->geometry(), QRect(10, 40, Board.Width(), Board.Height()));
    EXPECT_EQ(editor.edtProjName->text(), "XQ - 对局中");
    EXPECT_EQ(editor.edtHwndCaption->text(), "XQ") << "the keyword leaves out the state";
    EXPECT_EQ(editor.Scheme().square_width, 0) << "entering a window does not calibrate";
    EXPECT_EQ(editor.MiniBoard->Codes, (std::array<int, 90> {}));

    // One pixel to the right gives x = 30 + 1 = 31 and y = 30. The other pair has the child's
    // offset (10, 40) added: 31 + 10 = 41 and 30 + 40 = 70.
    editor.SpyMove(rook + QPoint(1, 0));
    EXPECT_EQ(editor.Scheme().square_width, 39);
    EXPECT_EQ(editor.Scheme().x, Board.Origin + 1);
    EXPECT_EQ(editor.Scheme().y, Board.Origin);
    EXPECT_EQ(editor.Scheme().formx, Board.Origin + 11);
    EXPECT_EQ(editor.Scheme().formy, Board.Origin + 40);
    EXPECT_EQ(editor.MiniBoard->Codes, CodesFromPlacement(InitialPlacement));

    // Over the editor itself (the desk lies under it) nothing changes.
    editor.SpyMove(editor.frameGeometry().center());
    editor.SpyMove(editor.frameGeometry().topLeft() + QPoint(3, 3));
    EXPECT_EQ(editor.MarkedWindow(), board);
    EXPECT_EQ(editor.edtProjName->text(), "XQ - 对局中");
    // On the king the search finds no second one: an empty board, the scheme kept.
    editor.SpyMove(rook + QPoint(4 * Board.Pitch, 0));
    EXPECT_EQ(editor.MiniBoard->Codes, (std::array<int, 90> {}));
    // Still the value from the good calibration, so the failed one emptied the mini board without
    // touching the scheme.
    EXPECT_EQ(editor.Scheme().x, Board.Origin + 1);

    editor.SpyMove({1000, 100});
    EXPECT_EQ(editor.MarkedWindow(), desk);
    EXPECT_EQ(editor.Frame()->geometry(), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(editor.edtHwndCaption->text(), "桌面");

    // The failure on the king happened in the board window. Entering the desk dropped it, so this
    // release has nothing to report.
    editor.SpyRelease();
    EXPECT_FALSE(editor.Dragging());
    EXPECT_FALSE(editor.Frame()->isVisible());
    EXPECT_EQ(editor.MarkedWindow(), 0u);
    EXPECT_TRUE(editor.imgSpy->isVisible());
    EXPECT_TRUE(Prompt.Errors.isEmpty()) << "nothing was tried in the window it ended over";

    // The calibrated scheme is what "确定" stores.
    editor.edtProjName->setText("新方案");
    editor.edtHwndCaption->setText("XQ");
    editor.btnOK->click();
    const auto stored = TConnStore(Db).Find("新方案");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->square_width, 39);
    // Reads the painted board with the scheme as it came back from the table. The codes match only
    // if the signatures and the geometry survived the storing.
    TReading reading;
    TBoardSampler sampler;
    TBoardSignatures signatures {};
    ASSERT_TRUE(sampler.SampleBoard(Screen, board, *stored, signatures));
    ReadCodes(signatures, SignatureTable(*stored), reading);
    EXPECT_EQ(reading.Codes, CodesFromPlacement(InitialPlacement));
}

TEST_F(SchemeDialogsTest, TheSpyTakesAtMost254BytesOfTheTitleAndNeverHalfACharacter)
{
    TfrmEditConfig editor(Db, Screen, &Prompt, Scheme("甲", "XQ"));
    editor.move(600, 300);
    std::string title;
    for (int i = 0; i < 90; ++i)
        title += "象"; // 270 bytes, 90 characters: within the edits' 100
    const TWindowId top = Screen.Add(0, {0, 0, 300, 300}, title);
    editor.SpyPress();
    editor.SpyMove({5, 5});
    EXPECT_EQ(editor.MarkedWindow(), top);
    // 84 characters of 3 bytes make 252 bytes; the 85th would end at byte 255, past the limit of
    // 254, so it is left out whole.
    EXPECT_EQ(editor.edtHwndCaption->text(), QString(84, QChar(0x8c61)));
    // This title has no separator to cut at, so the keyword equals the name.
    EXPECT_EQ(editor.edtProjName->text(), editor.edtHwndCaption->text());
}

TEST_F(SchemeDialogsTest, ClosingDuringADragEndsIt)
{
    const TWindowId board = OpenBoard("XQ");
    TfrmEditConfig editor(Db, Screen, &Prompt, Scheme("甲", "XQ"));
    editor.move(600, 300);
    editor.show();
    editor.SpyPress();
    // The point (50, 100) lies inside the board window, whose corner is at (10, 40). A single move
    // is enough for a mark and a visible frame.
    editor.SpyMove({50, 100});
    ASSERT_EQ(editor.MarkedWindow(), board);
    ASSERT_TRUE(editor.Frame()->isVisible());
    // Cancel comes with no SpyRelease before it, so closing has to end the drag and hide the frame
    // itself.
    editor.btnCancel->click();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_FALSE(editor.Dragging());
    EXPECT_FALSE(editor.Frame()->isVisible());
    EXPECT_EQ(TConnStore(Db).Find("甲")->title, "XQ;对局") << "cancel stores nothing";
}

TEST_F(SchemeDialogsTest, TheSchemeStoredLastIsTheOneTheCallerGets)
{
    TfrmViewConfig manager(Db, Screen, Timers, &Prompt, "乙");
    EXPECT_EQ(manager.SavedName(), "") << "nothing stored yet";
    // Each step: the button, the name typed, OK or cancel; then the name the
    // caller would get and the selected row.
    const struct {
        // Button is a pointer to a member, so each step can name the button to click on the one
        // manager.
        const char* Step;
        QPushButton* TfrmViewConfig::*Button;
        const char* Name;
        bool Ok;
        const char* Saved;
        int Row;
    } steps[] = {
        {"add cancelled", &TfrmViewConfig::btnAdd, "丁", false, "", 1},
        {"add", &TfrmViewConfig::btnAdd, "丁", true, "丁", 3},
        {"edit of another row", &TfrmViewConfig::btnEdit, "甲二", true, "甲二", 0},
        {"edit cancelled", &TfrmViewConfig::btnEdit, "甲三", false, "甲二", 0},
    };
    // The steps build on each other: the add puts "丁" in row 3, and the edits then work on row 0.
    // A cancelled step must leave the SavedName of the step before.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        // After the add the new row 3 is selected, so the selection has to be moved to get an edit
        // of a different row.
        if (std::string(step.Step) == "edit of another row")
            manager.SetCurrentRow(0);
        manager.RunEditor = [&](TfrmEditConfig& editor) {
            // The name is typed in the cancelled steps too, which shows that typing alone does not
            // change SavedName.
            editor.edtProjName->setText(QString::fromUtf8(step.Name));
            (step.Ok ? editor.btnOK : editor.btnCancel)->click();
            return editor.result();
        };
        (manager.*step.Button)->click();
        EXPECT_EQ(manager.SavedName(), step.Saved);
        EXPECT_EQ(manager.CurrentRow(), step.Row);
        EXPECT_TRUE(manager.cxtlConfig->topLevelItem(step.Row)->isSelected());
    }
    // Deleting the scheme stored last leaves the caller nothing to take.
    Prompt.Answer = true;
    // Row 0 holds "甲二", the scheme stored last, because an edited row keeps its place in the list.
    manager.SetCurrentRow(0);
    manager.btnDelete->click();
    EXPECT_EQ(manager.SavedName(), "");
    EXPECT_FALSE(TConnStore(Db).Find("甲二"));
}

TEST_F(SchemeDialogsTest, TheSpyOffersThePartOfTheTitleThatStaysDuringPlay)
{
    const struct {
        std::string Title;
        QString Keyword;
        std::string Later; // the title once the game goes on
    } cases[] = {
        {"XQ Opponent - 空闲", "XQ Opponent", "XQ Opponent - 对局"},
        {"象棋|等候", "象棋", "象棋|对局"},
        {"棋桥", "棋桥", "棋桥"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // A new screen for each case, so a window left from an earlier case cannot be the one
        // found.
        TFakeScreen screen;
        const TWindowId top = screen.Add(0, {0, 0, Board.Width() + 20, Board.Height() + 60}, c.Title);
        const TWindowId board = screen.Add(top, {10, 40, Board.Width(), Board.Height()}, "");
        Board.Paint(screen, board, CodesFromPlacement(InitialPlacement));
        TfrmEditConfig editor(Db, screen, &Prompt, TConnConfig {});
        editor.move(600, 300);
        const QPoint rook(10 + Board.Origin, 40 + Board.Origin);
        editor.SpyPress();
        editor.SpyMove(rook);
        editor.SpyMove(rook + QPoint(0, 1));
        editor.SpyRelease();
        EXPECT_EQ(editor.edtProjName->text(), QString::fromStdString(c.Title));
        EXPECT_EQ(editor.edtHwndCaption->text(), c.Keyword);
        // The user may still change it; here it is taken as offered.
        editor.edtProjName->setText("新方案");
        editor.btnOK->click();
        const auto stored = TConnStore(Db).Find("新方案");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->square_width, Board.Pitch - 1);
        // The title changes only after the scheme is stored, as when a game starts later. The
        // stored "XQ Opponent", for example, must still match "XQ Opponent - 对局".
        screen.Window(top).Text = c.Later;
        EXPECT_EQ(FindSchemeWindow(screen, *stored), top) << "found after the state changed";
        // The database is shared by all cases. Without this the next case would be refused for a
        // duplicate name.
        TConnStore(Db).Delete("新方案");
    }
    // Errors is not cleared in the loop, so this one check covers every case.
    EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join('|').toStdString();
}

TEST_F(SchemeDialogsTest, AFailedCalibrationSaysWhyWhenTheDragEnds)
{
    const QPoint origin(10, 40); // the board window on the screen
    // On the screen this is (10 + 30, 40 + 30) = (40, 70). The king is four squares further, at
    // (200, 70).
    const QPoint rook = origin + QPoint(Board.Origin, Board.Origin);
    const std::string moved = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR";
    const struct {
        const char* Name;
        std::string Placement;
        QPoint RestOn;
        bool Unreadable;
        QString Error; // empty: calibrated
    } cases[] = {
        {"on the rook", InitialPlacement, rook, false, ""},
        {"on the king", InitialPlacement, rook + QPoint(4 * Board.Pitch, 0), false,
            "提示信息: 校准失败：在同一行的右边没有找到另一个车。请停在对方棋盘左上角的车的中心，"
            "对方棋盘须为初始局面。"},
        // What it saw: the pitch, the pieces, the cells that differ from the start.
        {"a board in play", moved, rook, false,
            "提示信息: 校准失败：按这次校准读出的棋盘不是初始局面。请停在对方棋盘左上角的车的中心。\n"
            "找到格距 40.00 × 40.00 像素，认出 32 个棋子（应为 32 个）。\n与初始局面不同的格子：e2 h2。"},
        {"near the edge", InitialPlacement, origin + QPoint(Board.Width() - 60, Board.Origin), false,
            "提示信息: 校准失败：准星离窗口边缘太近，容不下一个棋盘。请停在对方棋盘左上角的车的中心。"},
        {"pixels unreadable", InitialPlacement, rook, true, "提示信息: 校准失败：读不到这个窗口的图像。"},
    };
    const TWindowId board = OpenBoard("XQ - 空闲");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompt.Errors.clear();
        // Every case shares one board window, so its pixels are painted anew for each placement.
        Board.Paint(Screen, board, CodesFromPlacement(c.Placement));
        Screen.Unreadable = c.Unreadable;
        TfrmEditConfig editor(Db, Screen, &Prompt, TConnConfig {});
        editor.move(600, 300);
        editor.SpyPress();
        editor.SpyMove(c.RestOn);
        // The first move has only marked the window; this one, a pixel lower, calibrates.
        editor.SpyMove(c.RestOn + QPoint(0, 1));
        EXPECT_TRUE(Prompt.Errors.isEmpty()) << "nothing is said while the drag goes on";
        editor.SpyRelease();
        if (c.Error.isEmpty()) {
            EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join('|').toStdString();
            EXPECT_EQ(editor.MiniBoard->Codes, CodesFromPlacement(InitialPlacement));
        } else {
            // Exactly one message is expected, so the reason is given once and at the release.
            EXPECT_EQ(Prompt.Errors, QStringList {c.Error});
            EXPECT_EQ(editor.MiniBoard->Codes, (std::array<int, 90> {}));
            EXPECT_EQ(editor.Scheme().square_width, 0) << "the scheme is not changed";
        }
    }
    // The last case left the screen unreadable. The quiet cases need readable pixels and the moved
    // board, so that calibration fails on the position.
    Screen.Unreadable = false;
    Board.Paint(Screen, board, CodesFromPlacement(moved));
    // A failure the user walks away from, or a close during the drag, says nothing.
    const struct {
        const char* Name;
        std::function<void(TfrmEditConfig&)> End;
    } quiet[] = {
        {"back over the editor",
            [](TfrmEditConfig& e) {
                // Going back over the editor drops the pending failure, so the release that
                // follows stays silent.
                e.SpyMove(e.frameGeometry().center());
                e.SpyRelease();
            }},
        {"closed", [](TfrmEditConfig& e) { e.btnCancel->click(); }},
    };
    for (const auto& q : quiet) {
        SCOPED_TRACE(q.Name);
        Prompt.Errors.clear();
        TfrmEditConfig editor(Db, Screen, &Prompt, TConnConfig {});
        editor.move(600, 300);
        editor.show();
        editor.SpyPress();
        editor.SpyMove(rook);
        editor.SpyMove(rook + QPoint(1, 0));
        // At this point a calibration has failed and the drag is still on; each End leaves it in
        // its own way.
        q.End(editor);
        EXPECT_FALSE(editor.Dragging());
        EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join('|').toStdString();
    }
}

TEST_F(SchemeDialogsTest, TheEditorExplainsTheSpyInALabel)
{
    TfrmEditConfig editor(Db, Screen, &Prompt, TConnConfig {});
    // Visibility and the sizes checked below are meaningful only once the dialog is shown and laid
    // out.
    editor.show();
    ASSERT_NE(editor.lblSpyHelp, nullptr);
    EXPECT_TRUE(editor.lblSpyHelp->isVisible());
    const QString text = editor.lblSpyHelp->text();
    for (const char* word : {"准星", "拖到", "黑车", "初始局面"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    // Whole: inside the dialog, tall enough for every wrapped line.
    const QRect shown(editor.lblSpyHelp->mapTo(&editor, QPoint(0, 0)), editor.lblSpyHelp->size());
    // The label's rectangle is first mapped into the dialog's coordinates, so the check also holds
    // if the label sits in a nested widget.
    EXPECT_TRUE(editor.rect().contains(shown));
    // heightForWidth gives the height the wrapped text needs at the label's present width; a
    // smaller label would cut off its last lines.
    EXPECT_GE(editor.lblSpyHelp->height(), editor.lblSpyHelp->heightForWidth(editor.lblSpyHelp->width()));
    EXPECT_FALSE(editor.lblSpyHelp->geometry().intersects(editor.edtHwndCaption->geometry()));
}

} // namespace
