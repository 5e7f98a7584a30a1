// "制作开局库": the dialog's settings, a run on its worker thread against a run
// of the book maker itself, refused and empty runs, and a close asked for
// while a run goes on.
#include "ui/MakeBookDialog.h"
#include "TestPositions.h"
#include "book/BookMaker.h"
#include "db/Sqlite.h"
#include "engine/EventWait.h"
#include "records/PgnWriter.h"
#include "ui/Prompt.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Records every box; while a box is up it notes whether the dialog still shows.
class TRecordingPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { Boxes << text; }
    void Information(const QString& title, const QString& text) override { Other << title + ": " + text; }
    void Error(const QString& title, const QString& text) override { Other << title + ": " + text; }
    void Message(const QString& title, const QString& text) override
    {
        Messages << title + ": " + text;
        if (Watched)
            ShownDuringMessage.push_back(Watched->isVisible());
    }
    bool Question(const QString& title, const QString& text) override
    {
        Other << title + ": " + text;
        return false;
    }
    QStringList Boxes, Messages, Other;
    QWidget* Watched = nullptr;
    std::vector<bool> ShownDuringMessage;
};

// Every row of a book's table, in the order written.
std::vector<std::vector<std::string>> BookRows(const QString& path)
{
    TSqliteDatabase db(path.toStdString(), TSqliteDatabase::omReadOnly);
    TSqliteStatement s = db.Prepare("select * from obk order by rowid");
    std::vector<std::vector<std::string>> rows;
    while (s.Step()) {
        std::vector<std::string> row;
        for (int c = 0; c < s.ColumnCount(); ++c)
            row.push_back(s.Text(c));
        rows.push_back(row);
    }
    return rows;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList LogLines(const TfrmMakeBook& d)
{
    return d.memLog->toPlainText().split(QLatin1Char('\n'));
}

struct MakeBookDialog : ::testing::Test {
    QTemporaryDir Dir;
    TRecordingPrompt Prompt;
    std::unique_ptr<TfrmMakeBook> Dialog;

    QString GameFolder() const { return Dir.filePath(QStringLiteral("games")); }

    // Random games of 10 to 29 plies with every kind of result, some in a
    // subfolder, and a file that is no game.
    void WriteGames(int count)
    {
        ASSERT_TRUE(QDir().mkpath(GameFolder() + "/sub"));
        std::mt19937 rng(29);
        const char* results[4] = {"1-0", "0-1", "1/2-1/2", "*"};
        for (int i = 0; i < count; ++i) {
            const int plies = 10 + static_cast<int>(rng() % 20);
            TccPosition game;
            do
                game = RandomGame(rng, plies);
            while (game.LastIndex() < plies);
            game.Result = results[i % 4];
            const QString name = QStringLiteral("%1/game%2.pgn").arg(i % 3 == 0 ? "sub" : ".").arg(i);
            WritePgnFile(QDir(GameFolder()).filePath(name).toStdString(), game);
        }
        QFile notes(GameFolder() + "/notes.txt");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a game");
    }

    // A dialog on the game folder that makes short games count and passes
    // moves seen once, so that the book has rows in every stage.
    void MakeDialog()
    {
        Dialog = std::make_unique<TfrmMakeBook>(&Prompt);
        Prompt.Watched = Dialog.get();
        Dialog->ChooseFolder = [this](const QString&, const QString&) { return GameFolder(); };
        Dialog->btnSelectDirClick();
        Dialog->edtMinMoveCount->setValue(10);
        for (QSpinBox* games : {Dialog->edtMinGame1, Dialog->edtMinGame2, Dialog->edtMinGame3})
            games->setValue(1);
        for (QSpinBox* wins : {Dialog->edtMinWin1, Dialog->edtMinWin2, Dialog->edtMinWin3})
            wins->setValue(0);
        for (QSpinBox* score : {Dialog->edtMinScore1, Dialog->edtMinScore2, Dialog->edtMinScore3})
            score->setValue(1);
    }
};

TEST_F(MakeBookDialog, DefaultsRangesAndCaptionsOfEveryField)
{
    TfrmMakeBook d(&Prompt);
    EXPECT_EQ(d.windowTitle(), "制作开局库");
    const TBookMakeSettings core; // the book maker's own defaults
    struct Field {
        QSpinBox* Spin;
        const char* Caption;
        const char* Group; // "" outside the groups
        int Min, Max, Default;
        std::function<int(const TBookMakeSettings&)> Setting;
    };
    const char* g1 = "第1~2步的过滤条件";
    const char* g2 = "3~10步的过滤条件";
    const char* g3 = "11步以后的过滤条件";
    const char* score = "至少分数(赢2分,和1分，输0分)";
    const Field fields[] = {
        {d.edtMaxPly, "提取步数", "", 1, 300, 50, [](const TBookMakeSettings& s) { return s.MaxPly; }},
        {d.edtMinMoveCount, "棋谱至少步数", "", 10, 400, 50, [](const TBookMakeSettings& s) { return s.MinPlies; }},
        {d.edtMinGame1, "至少出现的盘数", g1, 1, 100, 50, [](auto& s) { return s.Stages[0].MinGames; }},
        {d.edtMinWin1, "至少赢盘数", g1, 0, 1000, 30, [](auto& s) { return s.Stages[0].MinWins; }},
        {d.edtMinScore1, score, g1, 1, 200, 100, [](auto& s) { return s.Stages[0].MinScore; }},
        {d.edtMinGame2, "至少出现的盘数", g2, 1, 100, 5, [](auto& s) { return s.Stages[1].MinGames; }},
        {d.edtMinWin2, "至少赢盘数", g2, 0, 1000, 3, [](auto& s) { return s.Stages[1].MinWins; }},
        {d.edtMinScore2, score, g2, 1, 200, 8, [](auto& s) { return s.Stages[1].MinScore; }},
        {d.edtMinGame3, "至少出现的盘数", g3, 1, 100, 3, [](auto& s) { return s.Stages[2].MinGames; }},
        {d.edtMinWin3, "至少赢盘数", g3, 0, 1000, 2, [](auto& s) { return s.Stages[2].MinWins; }},
        {d.edtMinScore3, score, g3, 1, 200, 5, [](auto& s) { return s.Stages[2].MinScore; }},
    };
    // The caption of the form row that holds a field, alone or in a row of fields.
    const QList<QFormLayout*> forms = d.findChildren<QFormLayout*>();
    auto caption = [&](QWidget* field) {
        for (QFormLayout* form : forms)
            for (int row = 0; row < form->rowCount(); ++row) {
                QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
                QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
                if (item && label
                    && (item->widget() == field || (item->layout() && item->layout()->indexOf(field) >= 0)))
                    return qobject_cast<QLabel*>(label->widget())->text();
            }
        return QString();
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.Caption);
        EXPECT_EQ(f.Spin->minimum(), f.Min);
        EXPECT_EQ(f.Spin->maximum(), f.Max);
        EXPECT_EQ(f.Spin->value(), f.Default);
        EXPECT_EQ(f.Setting(core), f.Default) << "the dialog starts from the book maker's defaults";
        EXPECT_EQ(caption(f.Spin), f.Caption);
        auto* group = qobject_cast<QGroupBox*>(f.Spin->parentWidget());
        EXPECT_EQ(group ? group->title() : QString(), f.Group);
        // Each field drives its own setting.
        f.Spin->setValue(f.Max - 1);
        EXPECT_EQ(f.Setting(d.Settings()), f.Max - 1);
        f.Spin->setValue(f.Min);
        EXPECT_EQ(f.Setting(d.Settings()), f.Min);
        f.Spin->setValue(f.Default);
    }

    const QString program = QCoreApplication::applicationDirPath();
    EXPECT_FALSE(program.endsWith('/'));
    EXPECT_NE(d.edtQipuDir->text(), program) << "the program folder holds no games of the user's";
    EXPECT_EQ(d.edtQipuDir->text(), TfrmMakeBook::StartFolder(&Prompt, program));
    EXPECT_TRUE(d.edtQipuDir->isReadOnly());
    EXPECT_EQ(caption(d.edtQipuDir), "棋谱目录");
    EXPECT_EQ(caption(d.btnSelectDir), "棋谱目录");
    EXPECT_EQ(d.btnSelectDir->text(), "选择");
    EXPECT_EQ(d.edtBookFileName->text(), program + "/new.obk");
    EXPECT_EQ(caption(d.edtBookFileName), "开局库文件");
    EXPECT_EQ(d.cbIncludeSubDir->text(), "包括子目录");
    EXPECT_TRUE(d.cbIncludeSubDir->isChecked());
    EXPECT_EQ(d.rbExcludeNoResultGame->text(), "过滤掉结果不详的棋谱");
    EXPECT_EQ(d.rbNoResultGameIsDraw->text(), "结果不详的棋谱当和棋处理");
    EXPECT_TRUE(d.rbExcludeNoResultGame->isChecked());
    EXPECT_FALSE(d.rbNoResultGameIsDraw->isChecked());
    EXPECT_EQ(d.btnMakeBook->text(), "开始制作");
    EXPECT_EQ(d.btnQuit->text(), "退出");
    EXPECT_TRUE(d.memLog->isReadOnly());
    auto* info = qobject_cast<QGroupBox*>(d.memLog->parentWidget());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->title(), "制作过程信息");
    EXPECT_EQ(d.cxpbInfo->parentWidget(), info);

    TBookMakeSettings s = d.Settings();
    EXPECT_EQ(s.Folder, d.edtQipuDir->text().toStdString());
    EXPECT_EQ(s.BookPath, (program + "/new.obk").toStdString());
    EXPECT_EQ(s.IncludeSubDirs, core.IncludeSubDirs);
    EXPECT_EQ(s.UndecidedAsDraw, core.UndecidedAsDraw);
    d.cbIncludeSubDir->setChecked(false);
    d.rbNoResultGameIsDraw->setChecked(true);
    d.edtBookFileName->setText("  /tmp/other book.obk \t");
    s = d.Settings();
    EXPECT_FALSE(s.IncludeSubDirs);
    EXPECT_TRUE(s.UndecidedAsDraw);
    EXPECT_EQ(s.BookPath, "/tmp/other book.obk") << "trimmed";
}

// The folder of games starts where the program's file dialogs start, but
// never in the program folder: there is the game journal, whose one short
// game made an empty book that refused the next run.
TEST_F(MakeBookDialog, TheGameFolderStartsWhereTheUserKeepsGames)
{
    // A home of the test's own, so the documents folder is known.
    struct TEnvironment {
        QByteArray Name, Saved;
        bool Had;
        TEnvironment(const char* name, const QString& value)
            : Name(name)
            , Saved(qgetenv(name))
            , Had(qEnvironmentVariableIsSet(name))
        {
            qputenv(name, value.toLocal8Bit());
        }
        ~TEnvironment()
        {
            if (Had)
                qputenv(Name.constData(), Saved);
            else
                qunsetenv(Name.constData());
        }
    };
    const QString home = Dir.filePath("home");
    const QString documents = home + "/Documents";
    const QString program = Dir.filePath("program");
    const QString games = Dir.filePath("my games");
    for (const QString& folder : {documents, program, games})
        ASSERT_TRUE(QDir().mkpath(folder));
    const TEnvironment homeVariable("HOME", home);
    const TEnvironment config("XDG_CONFIG_HOME", home + "/.config");
    TMessageBoxPrompt boxes; // never shown here

    const struct {
        const char* Name;
        IPrompt* Prompt;
        QString Start; // the prompt's start folder
        bool Documents; // whether the documents folder exists
        QString Expected;
    } cases[] = {
        {"the user's folder", &boxes, games, true, games},
        {"with a separator at the end", &boxes, games + "/", true, games},
        {"the program folder", &boxes, program + "/", true, documents},
        {"a folder that is gone", &boxes, Dir.filePath("gone"), true, documents},
        {"no start folder", &boxes, QString(), true, documents},
        {"no documents folder", &boxes, program, false, home},
        {"a prompt without folders", &Prompt, QString(), true, documents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Documents)
            ASSERT_TRUE(QDir().mkpath(documents));
        else
            ASSERT_TRUE(QDir(documents).removeRecursively());
        boxes.SetStartFolder(c.Start);
        EXPECT_EQ(TfrmMakeBook::StartFolder(c.Prompt, program), c.Expected);
    }
    // The dialog starts there, and the folder chooser with it.
    ASSERT_TRUE(QDir().mkpath(documents));
    boxes.SetStartFolder(games);
    TfrmMakeBook d(&boxes);
    EXPECT_EQ(d.edtQipuDir->text(), games);
    EXPECT_EQ(d.Settings().Folder, games.toStdString());
    QString asked;
    d.ChooseFolder = [&](const QString&, const QString& start) {
        asked = start;
        return QString();
    };
    d.btnSelectDir->click();
    EXPECT_EQ(asked, games);
}

TEST_F(MakeBookDialog, TheFolderChooserStartsAtTheShownFolder)
{
    TfrmMakeBook d(&Prompt);
    const QString shown = d.edtQipuDir->text();
    std::vector<std::pair<QString, QString>> asked;
    QString answer = Dir.path();
    d.ChooseFolder = [&](const QString& title, const QString& start) {
        asked.emplace_back(title, start);
        return answer;
    };
    d.btnSelectDir->click();
    answer.clear(); // cancelled: the folder stays
    d.btnSelectDir->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, "选择制作开局库的棋谱目录");
    EXPECT_EQ(asked[0].second, shown);
    EXPECT_EQ(asked[1].second, Dir.path());
    EXPECT_EQ(d.edtQipuDir->text(), Dir.path());
}

// The run goes on a worker thread: the click returns at once, the log and
// the bar follow the run, and the book is the one the book maker makes
// itself from the same folder and settings.
TEST_F(MakeBookDialog, ARunMakesTheBookTheMakerMakesAndKeepsTheWindowResponsive)
{
    WriteGames(14);
    MakeDialog();
    const QString made = Dir.filePath("dialog.obk");
    Dialog->edtBookFileName->setText(QStringLiteral("  ") + made + QStringLiteral("  "));
    Dialog->memLog->setPlainText("left over from before");
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));

    // The bar as each change shows it, and whether the run was still going.
    struct Step {
        int Value, Maximum;
        bool Running;
    };
    std::vector<Step> steps;
    QObject::connect(Dialog->cxpbInfo, &QProgressBar::valueChanged, [&](int value) {
        steps.push_back({value, Dialog->cxpbInfo->maximum(), Dialog->Running()});
    });
    QSignalSpy finished(Dialog.get(), &TfrmMakeBook::RunFinished);
    Dialog->btnMakeBook->click();
    EXPECT_EQ(finished.count(), 0) << "the click returns before the run has ended";
    EXPECT_TRUE(Dialog->Running());
    EXPECT_FALSE(Dialog->btnMakeBook->isEnabled());
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    EXPECT_EQ(finished.front().front().toInt(), TBookMaker::omDone);
    EXPECT_FALSE(Dialog->Running());

    // The same settings, straight through the book maker.
    TBookMakeSettings settings = Dialog->Settings();
    EXPECT_EQ(settings.BookPath, made.toStdString());
    settings.BookPath = Dir.filePath("direct.obk").toStdString();
    TBookMaker maker;
    ASSERT_EQ(maker.Run(settings), TBookMaker::omDone) << maker.Error;
    ASSERT_GT(maker.MovesWritten, 0);
    const auto rows = BookRows(made);
    EXPECT_EQ(rows.size(), static_cast<size_t>(maker.MovesWritten));
    EXPECT_EQ(rows, BookRows(QString::fromStdString(settings.BookPath)));
    EXPECT_EQ(Bytes(made), Bytes(QString::fromStdString(settings.BookPath))) << "the same file, byte for byte";

    // The log: emptied first, then the maker's lines as it told them (but
    // for the elapsed time, which is the run's own).
    const QStringList shown = LogLines(*Dialog);
    ASSERT_EQ(static_cast<size_t>(shown.size()), maker.LogLines.size());
    EXPECT_EQ(shown.front(), "1. 统计pgn棋谱数量...");
    EXPECT_TRUE(shown.back().startsWith("   ")) << shown.back().toStdString();
    EXPECT_TRUE(shown.back().contains(QString::number(maker.PositionsWritten)));
    for (int i = 0; i < shown.size(); ++i) {
        if (!shown[i].startsWith("4. ")) {
            EXPECT_EQ(shown[i].toStdString(), maker.LogLines[static_cast<size_t>(i)]);
        }
    }

    // The bar counted the files, then the positions, and ended full; every
    // change was shown while the run went on.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().Value, maker.PositionsWritten);
    EXPECT_EQ(steps.back().Maximum, maker.PositionsWritten);
    EXPECT_EQ(Dialog->cxpbInfo->value(), Dialog->cxpbInfo->maximum());
    std::set<int> values;
    bool filesCounted = false;
    for (const Step& s : steps) {
        EXPECT_TRUE(s.Running);
        values.insert(s.Value);
        if (s.Maximum == maker.Files && s.Value == maker.Files)
            filesCounted = true;
    }
    EXPECT_TRUE(filesCounted) << "the bar went to the number of files first";
    EXPECT_GE(values.size(), 10u) << "the bar moved step by step";

    EXPECT_EQ(Prompt.Messages, QStringList {"提示信息: 制作完成！"});
    EXPECT_TRUE(Prompt.Boxes.isEmpty()) << Prompt.Boxes.join('|').toStdString();
    EXPECT_FALSE(Dialog->btnMakeBook->isEnabled()) << "one run per opening of the dialog";
    EXPECT_TRUE(QFile::exists(made + ".log"));
    EXPECT_TRUE(Dialog->isVisible()) << "the dialog stays open after a run";
    // A picture of the dialog after its run, for review.
    QDir().mkpath(QStringLiteral(KELMIRA_SCREENSHOT_DIR));
    EXPECT_TRUE(Dialog->grab().save(QStringLiteral(KELMIRA_SCREENSHOT_DIR) + "/make-book.png"));
}

// A run that finds nothing to do leaves the dialog ready for another: a book
// file that exists is refused through the error box and left as it was; a
// folder without game files, or without a game long enough, says so and
// leaves no book behind.
TEST_F(MakeBookDialog, ARefusedOrEmptyRunLeavesTheButtonEnabled)
{
    WriteGames(2);
    struct Case {
        const char* Name;
        bool Existing;
        QString Folder;
        TBookMaker::TOutcome Outcome;
    };
    ASSERT_TRUE(QDir().mkpath(Dir.filePath("empty")));
    const Case cases[] = {
        {"existing book", true, GameFolder(), TBookMaker::omRefused},
        {"no game files", false, Dir.filePath("empty"), TBookMaker::omNoFiles},
        {"no game long enough", false, GameFolder(), TBookMaker::omNoGames},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompt.Boxes.clear();
        Prompt.Other.clear();
        Prompt.Messages.clear();
        MakeDialog();
        Dialog->edtQipuDir->setText(c.Folder);
        if (c.Outcome == TBookMaker::omNoGames)
            Dialog->edtMinMoveCount->setValue(400); // longer than every game
        const QString book = Dir.filePath(QStringLiteral("book%1.obk").arg(++n));
        const QByteArray before = "an older file of the user";
        if (c.Existing) {
            QFile f(book);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        Dialog->edtBookFileName->setText(book);
        QSignalSpy finished(Dialog.get(), &TfrmMakeBook::RunFinished);
        Dialog->btnMakeBook->click();
        EXPECT_FALSE(Dialog->btnMakeBook->isEnabled()) << "disabled while the run goes";
        ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
        EXPECT_EQ(finished.front().front().toInt(), c.Outcome);
        EXPECT_TRUE(Dialog->btnMakeBook->isEnabled());
        EXPECT_TRUE(Prompt.Messages.isEmpty());
        if (c.Existing) {
            TBookMaker maker;
            ASSERT_EQ(maker.Run(Dialog->Settings()), TBookMaker::omRefused);
            EXPECT_EQ(Prompt.Boxes, QStringList {QString::fromStdString(maker.Error)});
            EXPECT_TRUE(Prompt.Boxes.front().contains(book));
            EXPECT_EQ(Bytes(book), before) << "the file is left as it was";
            EXPECT_FALSE(QFile::exists(book + ".log"));
        } else {
            EXPECT_TRUE(Prompt.Boxes.isEmpty()) << Prompt.Boxes.join('|').toStdString();
            TBookMaker maker;
            ASSERT_EQ(maker.Run(Dialog->Settings()), c.Outcome);
            EXPECT_EQ(Prompt.Other, QStringList {"提示信息: " + QString::fromStdString(maker.Error)});
            EXPECT_EQ(LogLines(*Dialog).back().toStdString(), maker.Error);
            EXPECT_FALSE(QFile::exists(book)) << "no empty book is left";
            EXPECT_FALSE(QFile::exists(book + ".log"));
            // The next run into the same file is not refused.
            QSignalSpy again(Dialog.get(), &TfrmMakeBook::RunFinished);
            Dialog->edtQipuDir->setText(GameFolder());
            Dialog->edtMinMoveCount->setValue(10);
            Dialog->btnMakeBook->click();
            ASSERT_TRUE(again.count() > 0 || again.wait(60000));
            EXPECT_EQ(again.front().front().toInt(), TBookMaker::omDone);
            EXPECT_FALSE(BookRows(book).empty());
        }
    }
}

// "退出", Esc and the window's close button during a run: the dialog stays
// until the run has ended and its message has been answered, then closes.
TEST_F(MakeBookDialog, ACloseDuringARunWaitsForItsEnd)
{
    WriteGames(6);
    struct Case {
        const char* Name;
        std::function<void(TfrmMakeBook&)> Close;
    };
    const Case cases[] = {
        {"退出", [](TfrmMakeBook& d) { d.btnQuit->click(); }},
        {"Esc", [](TfrmMakeBook& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close button", [](TfrmMakeBook& d) { d.close(); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompt.Messages.clear();
        Prompt.ShownDuringMessage.clear();
        MakeDialog();
        Dialog->edtBookFileName->setText(Dir.filePath(QStringLiteral("closing%1.obk").arg(++n)));
        Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
        QSignalSpy finished(Dialog.get(), &TfrmMakeBook::RunFinished);
        QSignalSpy rejected(Dialog.get(), &QDialog::rejected);
        Dialog->btnMakeBook->click();
        c.Close(*Dialog);
        EXPECT_TRUE(Dialog->isVisible()) << "the run goes on";
        EXPECT_EQ(rejected.count(), 0);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
        EXPECT_TRUE(WaitUntil([&] { return !Dialog->isVisible(); }, 5000)) << "closed when the run ended";
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_EQ(Prompt.Messages.size(), 1);
        EXPECT_EQ(Prompt.ShownDuringMessage, std::vector<bool> {true}) << "closed after the final message";
    }
    // Without a run the close is at once.
    MakeDialog();
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    Dialog->btnQuit->click();
    EXPECT_FALSE(Dialog->isVisible());
}

// A dialog that goes away during a run waits for its worker.
TEST_F(MakeBookDialog, TheWorkerNeverOutlivesTheDialog)
{
    WriteGames(6);
    MakeDialog();
    const QString book = Dir.filePath("gone.obk");
    Dialog->edtBookFileName->setText(book);
    Dialog->btnMakeBook->click();
    Dialog.reset();
    // The run was finished by the time the dialog was gone: the book and its log are whole.
    EXPECT_TRUE(QFile::exists(book + ".log"));
    EXPECT_FALSE(BookRows(book).empty());
    QCoreApplication::processEvents(); // the worker's late calls find no dialog
    EXPECT_TRUE(Prompt.Messages.isEmpty());
}

} // namespace
