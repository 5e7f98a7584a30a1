// "引擎管理": engines added with the dialect and name their handshake gives,
// refused programs, edits, removals and the choices that follow them, the
// settings file's entry, Fairy-Stockfish where it is installed, and options.
#include "ui/EngineListDialog.h"
#include "ui/Prompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TValues = TEngineListDialog::TOptionValues;

// Records the errors; hands out the file set for the open-file chooser.
class TRecordingPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { Errors << text; }
    void Information(const QString& title, const QString& text) override { Other << title + ": " + text; }
    void Error(const QString& title, const QString& text) override { Errors << title + ": " + text; }
    bool Question(const QString& title, const QString& text) override
    {
        Other << title + ": " + text;
        return false;
    }
    QString OpenFileName(const QString& title, const QString& /*filter*/) override
    {
        FileTitles << title;
        return NextFile;
    }
    QStringList Errors, Other, FileTitles;
    QString NextFile;
};

// What a stand-in engine answers: its name, the dialect found when none is
// asked for, and its option lines.
struct TStandIn {
    std::string Name;
    std::string Protocol;
    std::vector<std::string> OptionLines;
};

const std::string kVariantLine = "option name UCI_Variant type combo default chess var chess var xiangqi var shogi";

// Runs action; the entry dialog it brings up is handed to answer, which
// presses the dialog's buttons. A dialog still up afterwards is cancelled.
void WithEntryDialog(const std::function<void()>& action, const std::function<void(TEngineEntryDialog&)>& answer)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TEngineEntryDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        seen = true;
        answer(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start(5);
    action();
    poll.stop();
    EXPECT_TRUE(seen) << "no entry dialog came up";
}

// Runs action, cancelling any modal dialog it brings up; the number brought up.
int DialogsDuring(const std::function<void()>& action)
{
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++shown;
            dialog->reject();
        }
    });
    poll.start(5);
    action();
    poll.stop();
    return shown;
}

void Fill(TEngineEntryDialog& d, const QString& name, const QString& program, const QString& protocol)
{
    d.edtName->setText(name);
    d.edtProgram->setText(program);
    d.cbProtocol->setCurrentText(protocol);
    ASSERT_EQ(d.cbProtocol->currentText(), protocol);
}

struct EngineListDialog : ::testing::Test {
    QTemporaryDir ProgramDir;
    TRecordingPrompt Prompt;
    TEngineList List;
    std::map<QString, TStandIn> StandIns; // by program
    std::vector<std::pair<QString, std::string>> Probed; // program and protocol asked, in order
    std::unique_ptr<TEngineListDialog> Dialog;

    EngineListDialog()
    {
        List.Entries = {
            {"vantor", "vantor", "vantor", {{"Hash", "64"}}, true},
            {"Alpha", "/opt/alpha", "uci", {{"Hash", "32"}, {"UCI_Variant", "xiangqi"}}, false},
            {"Beta", "/opt/beta", "ucci", {}, false},
        };
        List.PlayEngine = "Alpha";
        List.AnalysisEngine = "Beta";
        StandIns["/opt/alpha"] = {"Alpha 2", "uci",
            {"option name Hash type spin default 16 min 1 max 1024",
                "option name Threads type spin default 1 min 1 max 8", kVariantLine}};
        StandIns["/opt/beta"] = {"Beta", "ucci", {"option Hash type spin default 16 min 1 max 1024"}};
        StandIns["vantor"] = {"vantor 0.1", "vantor", {"option name Hash type spin default 16 min 1 max 4096"}};
    }

    QString ProgramFolder() const { return ProgramDir.path() + "/"; }

    void Make()
    {
        Dialog = std::make_unique<TEngineListDialog>(List, ProgramFolder(), Prompt);
        Dialog->Probe = [this](const QString& program, const std::string& protocol) {
            Probed.emplace_back(program, protocol);
            TEngineProbeResult r;
            const auto it = StandIns.find(program);
            if (it == StandIns.end()) {
                r.Error = "无法启动引擎程序: " + program.toStdString();
                return r;
            }
            r.Answered = true;
            r.Name = it->second.Name;
            r.Protocol = protocol.empty() ? it->second.Protocol : protocol;
            r.OptionLines = it->second.OptionLines;
            return r;
        };
        Dialog->EditOptions = [](const QString&, const std::vector<TEngineOptionSpec>&, TValues&) {
            ADD_FAILURE() << "no options asked for";
            return false;
        };
    }

    // The table and the two choices show the list as it is.
    void ExpectShown() const
    {
        const TEngineList& list = Dialog->List();
        ASSERT_EQ(Dialog->tblEngines->rowCount(), static_cast<int>(list.Entries.size()));
        for (int row = 0; row < Dialog->tblEngines->rowCount(); ++row) {
            const TEngineEntry& e = list.Entries[row];
            const QString name = QString::fromStdString(e.Name) + (e.FromSettings ? " (默认)" : "");
            EXPECT_EQ(Dialog->tblEngines->item(row, 0)->text(), name);
            EXPECT_EQ(Dialog->tblEngines->item(row, 1)->text(), QString::fromStdString(e.Program));
            EXPECT_EQ(Dialog->tblEngines->item(row, 2)->text(), QString::fromStdString(e.Protocol));
        }
        for (QComboBox* box : {Dialog->cbPlayEngine, Dialog->cbAnalysisEngine}) {
            ASSERT_EQ(box->count(), static_cast<int>(list.Entries.size()));
            for (int i = 0; i < box->count(); ++i)
                EXPECT_EQ(box->itemText(i), QString::fromStdString(list.Entries[i].Name));
        }
        EXPECT_EQ(Dialog->cbPlayEngine->currentText(), QString::fromStdString(list.ForPlay().Name));
        EXPECT_EQ(Dialog->cbAnalysisEngine->currentText(), QString::fromStdString(list.ForAnalysis().Name));
    }

    int RowOf(const std::string& name) const
    {
        for (size_t i = 0; i < Dialog->List().Entries.size(); ++i)
            if (Dialog->List().Entries[i].Name == name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no entry " << name;
        return -1;
    }

    QString MakeProgram(const QString& name) const
    {
        QFile f(ProgramDir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return ProgramDir.filePath(name);
    }
};

TEST_F(EngineListDialog, ShowsTheListAndItsChoices)
{
    Make();
    EXPECT_EQ(Dialog->windowTitle(), "引擎管理");
    const QStringList headers = {"名称", "程序", "协议"};
    for (int c = 0; c < headers.size(); ++c)
        EXPECT_EQ(Dialog->tblEngines->horizontalHeaderItem(c)->text(), headers[c]);
    EXPECT_EQ(Dialog->tblEngines->selectionBehavior(), QAbstractItemView::SelectRows);
    ExpectShown();
    EXPECT_EQ(Dialog->List(), List) << "nothing changes until something is done";

    // A choice made is the list's.
    for (auto [box, chosen] : {std::pair {Dialog->cbPlayEngine, &TEngineList::PlayEngine},
             std::pair {Dialog->cbAnalysisEngine, &TEngineList::AnalysisEngine}})
        for (int i = 0; i < box->count(); ++i) {
            box->setCurrentIndex(i);
            EXPECT_EQ(Dialog->List().*chosen, List.Entries[i].Name);
        }
    ExpectShown();
}

TEST_F(EngineListDialog, AChoiceNamingNoEngineShowsTheFirst)
{
    List.PlayEngine = "";
    List.AnalysisEngine = "Gone";
    Make();
    EXPECT_EQ(Dialog->cbPlayEngine->currentIndex(), 0);
    EXPECT_EQ(Dialog->cbAnalysisEngine->currentIndex(), 0);
    EXPECT_EQ(Dialog->List(), List);
}

TEST_F(EngineListDialog, AddedEnginesTakeTheDialectAndNameTheHandshakeGives)
{
    StandIns["/opt/gamma"] = {"Gamma 3", "ucci", {}};
    StandIns["/opt/tools/nameless"] = {"", "uci", {}};
    StandIns["/opt/multi"] = {"Multi 1", "uci", {"option name Hash type spin default 1 min 1 max 8", kVariantLine}};
    StandIns["/opt/chessonly"]
        = {"Chess Only", "uci", {"option name UCI_Variant type combo default chess var chess var shogi"}};
    struct Case {
        const char* what;
        QString name, program, protocol; // as typed and chosen
        std::string asked; // of the probe
        TEngineEntry added;
    } cases[] = {
        {"auto, uci", "", "/opt/alpha", "自动检测", "", {"Alpha 2", "/opt/alpha", "uci", {{"UCI_Variant", "xiangqi"}}}},
        {"auto, ucci", "", "/opt/gamma", "自动检测", "", {"Gamma 3", "/opt/gamma", "ucci", {}}},
        {"a dialect chosen", "", "/opt/gamma", "uci", "uci", {"Gamma 3", "/opt/gamma", "uci", {}}},
        {"a name typed", "  My Gamma ", "/opt/gamma", "ucci", "ucci", {"My Gamma", "/opt/gamma", "ucci", {}}},
        {"no id name", "", "/opt/tools/nameless", "自动检测", "", {"nameless", "/opt/tools/nameless", "uci", {}}},
        {"the xiangqi variant offered", "", "/opt/multi", "vantor", "vantor",
            {"Multi 1", "/opt/multi", "vantor", {{"UCI_Variant", "xiangqi"}}}},
        {"no xiangqi among the variants", "", "/opt/chessonly", "自动检测", "",
            {"Chess Only", "/opt/chessonly", "uci", {}}},
        {"a name taken (typed)", "Beta", "/opt/gamma", "自动检测", "", {"Beta (2)", "/opt/gamma", "ucci", {}}},
        {"a name taken (the engine's)", "", "/opt/beta", "自动检测", "", {"Beta (2)", "/opt/beta", "ucci", {}}},
        {"the settings entry's name", "vantor", "/opt/gamma", "自动检测", "", {"vantor (2)", "/opt/gamma", "ucci", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probed.clear();
        Make();
        WithEntryDialog([&] { Dialog->btnAdd->click(); },
            [&](TEngineEntryDialog& d) {
                EXPECT_EQ(d.windowTitle(), "添加引擎");
                EXPECT_TRUE(d.edtName->text().isEmpty());
                EXPECT_TRUE(d.edtProgram->text().isEmpty());
                EXPECT_EQ(d.cbProtocol->currentText(), "自动检测");
                Fill(d, c.name, c.program, c.protocol);
                d.btnOk->click();
                EXPECT_FALSE(d.isVisible()) << "the engine answered: the dialog closes";
            });
        EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join("\n").toStdString();
        EXPECT_EQ(Probed, (std::vector<std::pair<QString, std::string>> {{c.program, c.asked}}));
        TEngineList expected = List;
        expected.Entries.push_back(c.added);
        EXPECT_EQ(Dialog->List(), expected);
        EXPECT_EQ(Dialog->Current(), static_cast<int>(expected.Entries.size()) - 1) << "the new engine is selected";
        ExpectShown();
    }
}

TEST_F(EngineListDialog, AProgramThatDoesNotAnswerKeepsTheEntryDialogOpen)
{
    StandIns["/opt/gamma"] = {"Gamma 3", "ucci", {}};
    struct Case {
        QString program;
        QString error;
        size_t probes;
    } cases[] = {
        {"/opt/missing", "添加引擎: 无法启动引擎程序: /opt/missing", 1},
        {"  ", "添加引擎: 请填写引擎程序。", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        for (const bool retry : {false, true}) {
            Probed.clear();
            Prompt.Errors.clear();
            Make();
            WithEntryDialog([&] { Dialog->btnAdd->click(); },
                [&](TEngineEntryDialog& d) {
                    Fill(d, "Named", c.program, "自动检测");
                    d.btnOk->click();
                    EXPECT_TRUE(d.isVisible()) << "refused: the dialog stays";
                    EXPECT_EQ(Prompt.Errors, QStringList {c.error});
                    EXPECT_EQ(Probed.size(), c.probes);
                    if (retry) {
                        d.edtProgram->setText("/opt/gamma");
                        d.btnOk->click();
                        EXPECT_FALSE(d.isVisible());
                    } else {
                        d.btnCancel->click();
                    }
                });
            TEngineList expected = List;
            if (retry)
                expected.Entries.push_back({"Named", "/opt/gamma", "ucci", {}, false});
            EXPECT_EQ(Dialog->List(), expected);
            ExpectShown();
        }
    }
}

TEST_F(EngineListDialog, TheEntryDialogChoosesTheProgramThroughThePrompt)
{
    TEngineEntryDialog d("添加引擎", TEngineEntry {}, List, Prompt,
        [](const QString&, const std::string&) { return TEngineProbeResult {}; });
    for (const QString& chosen : {QString("/opt/engines/delta"), QString()}) {
        Prompt.NextFile = chosen;
        d.btnBrowse->click();
        EXPECT_EQ(d.edtProgram->text(), "/opt/engines/delta") << "a cancelled choice changes nothing";
    }
    EXPECT_EQ(Prompt.FileTitles, QStringList({"选择引擎程序", "选择引擎程序"}));
}

TEST_F(EngineListDialog, EditChangesTheEntryAndTheChoicesFollowItsName)
{
    struct Case {
        const char* what;
        QString name, protocol;
        bool accept;
        std::string asked;
        TEngineEntry edited;
        std::string play; // the choice for play afterwards
    } cases[] = {
        {"renamed, auto", "Alpha Prime", "自动检测", true, "",
            {"Alpha Prime", "/opt/alpha", "uci", {{"Hash", "32"}, {"UCI_Variant", "xiangqi"}}}, "Alpha Prime"},
        {"own name kept", "Alpha", "vantor", true, "vantor",
            {"Alpha", "/opt/alpha", "vantor", {{"Hash", "32"}, {"UCI_Variant", "xiangqi"}}}, "Alpha"},
        {"another's name", "Beta", "uci", true, "uci",
            {"Beta (2)", "/opt/alpha", "uci", {{"Hash", "32"}, {"UCI_Variant", "xiangqi"}}}, "Beta (2)"},
        {"cancelled", "Other", "ucci", false, "", List.Entries[1], "Alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probed.clear();
        Make();
        Dialog->SetCurrent(1);
        ASSERT_TRUE(Dialog->btnEdit->isEnabled());
        WithEntryDialog([&] { Dialog->btnEdit->click(); },
            [&](TEngineEntryDialog& d) {
                EXPECT_EQ(d.windowTitle(), "编辑引擎");
                EXPECT_EQ(d.edtName->text(), "Alpha");
                EXPECT_EQ(d.edtProgram->text(), "/opt/alpha");
                EXPECT_EQ(d.cbProtocol->currentText(), "uci");
                Fill(d, c.name, "/opt/alpha", c.protocol);
                (c.accept ? d.btnOk : d.btnCancel)->click();
                EXPECT_FALSE(d.isVisible());
            });
        TEngineList expected = List;
        expected.Entries[1] = c.edited;
        expected.PlayEngine = c.play;
        EXPECT_EQ(Dialog->List(), expected);
        EXPECT_EQ(Probed.size(), c.accept ? 1u : 0u);
        if (c.accept) {
            EXPECT_EQ(Probed.front().second, c.asked);
        }
        EXPECT_EQ(Dialog->Current(), 1);
        ExpectShown();
    }
}

TEST_F(EngineListDialog, RemovingTheChosenEngineFallsBackToTheFirst)
{
    struct Case {
        std::string removed, play, analysis; // chosen before
        std::string playAfter, analysisAfter;
        int selectedAfter;
    } cases[] = {
        {"Alpha", "Alpha", "Beta", "vantor", "Beta", 1},
        {"Beta", "Alpha", "Beta", "Alpha", "vantor", 1},
        {"Beta", "Beta", "Beta", "vantor", "vantor", 1},
        {"Alpha", "vantor", "", "vantor", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("removed " + c.removed + ", play " + c.play + ", analysis " + c.analysis);
        List.PlayEngine = c.play;
        List.AnalysisEngine = c.analysis;
        Make();
        Dialog->SetCurrent(RowOf(c.removed));
        ASSERT_TRUE(Dialog->btnRemove->isEnabled());
        EXPECT_EQ(DialogsDuring([&] { Dialog->btnRemove->click(); }), 0);
        TEngineList expected = List;
        std::erase_if(expected.Entries, [&](const TEngineEntry& e) { return e.Name == c.removed; });
        expected.PlayEngine = c.playAfter;
        expected.AnalysisEngine = c.analysisAfter;
        EXPECT_EQ(Dialog->List(), expected);
        EXPECT_EQ(Dialog->Current(), c.selectedAfter);
        ExpectShown();
    }
}

TEST_F(EngineListDialog, TheSettingsEntryKeepsItsProgramAndDialect)
{
    Make();
    struct Case {
        int row;
        bool own;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Dialog->SetCurrent(c.row);
        EXPECT_EQ(Dialog->btnEdit->isEnabled(), c.own);
        EXPECT_EQ(Dialog->btnRemove->isEnabled(), c.own);
        EXPECT_TRUE(Dialog->btnOptions->isEnabled());
    }
    // Even asked directly, the settings entry is neither edited nor removed.
    Dialog->SetCurrent(0);
    EXPECT_EQ(DialogsDuring([&] {
        Dialog->btnEditClick();
        Dialog->btnRemoveClick();
    }),
        0);
    EXPECT_EQ(Dialog->List(), List);
    EXPECT_TRUE(Probed.empty());

    // Nothing selected: nothing to edit, remove or set.
    Dialog->SetCurrent(-1);
    EXPECT_EQ(Dialog->Current(), -1);
    for (QPushButton* b : {Dialog->btnEdit, Dialog->btnRemove, Dialog->btnOptions})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(Dialog->btnAdd->isEnabled());
}

TEST_F(EngineListDialog, FairyStockfishBesideTheFrontEndIsOfferedOnce)
{
    const QString program = MakeProgram("fairy-stockfish");
    const TEngineEntry fairy {"Fairy-Stockfish", program.toStdString(), "uci", {{"UCI_Variant", "xiangqi"}}, false};
    struct Case {
        const char* what;
        std::vector<TEngineEntry> more; // entries besides the usual ones
        bool offered;
        std::string name; // the entry added
    } cases[] = {
        {"not listed", {}, true, "Fairy-Stockfish"},
        {"its name taken by another program", {{"Fairy-Stockfish", "/opt/other", "uci", {}, false}}, true,
            "Fairy-Stockfish (2)"},
        {"listed by its path", {{"FSF", program.toStdString(), "ucci", {}, false}}, false, ""},
        {"listed by its name beside the front end", {{"FSF", "fairy-stockfish", "uci", {}, false}}, false, ""},
    };
    const TEngineList usual = List;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List = usual;
        List.Entries.insert(List.Entries.end(), c.more.begin(), c.more.end());
        Make();
        EXPECT_EQ(Dialog->FairyStockfishProgram(), program);
        EXPECT_EQ(Dialog->btnAddFairyStockfish->isHidden(), !c.offered);
        if (!c.offered)
            continue;
        EXPECT_EQ(Dialog->btnAddFairyStockfish->text(), "添加 Fairy-Stockfish");
        EXPECT_EQ(DialogsDuring([&] { Dialog->btnAddFairyStockfish->click(); }), 0);
        TEngineList expected = List;
        TEngineEntry added = fairy;
        added.Name = c.name;
        expected.Entries.push_back(added);
        EXPECT_EQ(Dialog->List(), expected);
        EXPECT_TRUE(Dialog->btnAddFairyStockfish->isHidden()) << "listed now";
        EXPECT_TRUE(Probed.empty()) << "the known dialect needs no handshake";
        ExpectShown();

        // Removed again, it is offered again.
        Dialog->SetCurrent(static_cast<int>(expected.Entries.size()) - 1);
        Dialog->btnRemove->click();
        EXPECT_FALSE(Dialog->btnAddFairyStockfish->isHidden());
    }
}

TEST_F(EngineListDialog, FairyStockfishInstalledIsOfferedWhereItIs)
{
    // The program folder holds no Fairy-Stockfish: the one on PATH, else Debian's, counts.
    QString installed = QStandardPaths::findExecutable("fairy-stockfish");
    if (installed.isEmpty() && QFileInfo("/usr/games/fairy-stockfish").isExecutable())
        installed = "/usr/games/fairy-stockfish";
    Make();
    EXPECT_EQ(Dialog->FairyStockfishProgram(), installed);
    EXPECT_EQ(Dialog->btnAddFairyStockfish->isHidden(), installed.isEmpty());
    if (installed.isEmpty())
        GTEST_SKIP() << "Fairy-Stockfish is not installed";
    Dialog->btnAddFairyStockfish->click();
    const TEngineEntry& added = Dialog->List().Entries.back();
    EXPECT_EQ(added, (TEngineEntry {"Fairy-Stockfish", installed.toStdString(), "uci", {{"UCI_Variant", "xiangqi"}}}));
    EXPECT_TRUE(Dialog->btnAddFairyStockfish->isHidden());
}

TEST_F(EngineListDialog, OptionsAreSetFromTheEnginesOwnAnnouncement)
{
    struct Case {
        const char* what;
        std::string entry;
        bool accept;
        TValues chosen; // what the options dialog gives back
        TValues stored; // the entry's options afterwards
    } cases[] = {
        {"set", "Alpha", true, {{"Hash", "128"}, {"Threads", "4"}},
            {{"Hash", "128"}, {"Threads", "4"}, {"UCI_Variant", "xiangqi"}}},
        {"all back to the defaults", "Alpha", true, {}, {{"UCI_Variant", "xiangqi"}}},
        {"cancelled", "Alpha", false, {{"Hash", "1"}}, {{"Hash", "32"}, {"UCI_Variant", "xiangqi"}}},
        {"the settings entry", "vantor", true, {{"Hash", "256"}}, {{"Hash", "256"}}},
        {"no options before", "Beta", true, {{"Hash", "8"}}, {{"Hash", "8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probed.clear();
        Make();
        const int row = RowOf(c.entry);
        const TEngineEntry& before = List.Entries[row];
        int asked = 0;
        Dialog->EditOptions
            = [&](const QString& name, const std::vector<TEngineOptionSpec>& announced, TValues& values) {
                  ++asked;
                  EXPECT_EQ(name.toStdString(), c.entry);
                  EXPECT_EQ(announced.size(), StandIns[QString::fromStdString(before.Program)].OptionLines.size());
                  EXPECT_NE(FindOption(announced, "Hash"), nullptr);
                  EXPECT_EQ(values, before.Options) << "the values set so far come in";
                  values = c.chosen;
                  return c.accept;
              };
        Dialog->SetCurrent(row);
        Dialog->btnOptions->click();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Probed,
            (std::vector<std::pair<QString, std::string>> {{QString::fromStdString(before.Program), before.Protocol}}));
        TEngineList expected = List;
        expected.Entries[row].Options = c.stored;
        EXPECT_EQ(Dialog->List(), expected);
        EXPECT_TRUE(Prompt.Errors.isEmpty());
    }
}

TEST_F(EngineListDialog, OptionsOfAnEngineThatDoesNotAnswerAreNotAsked)
{
    List.Entries.push_back({"Lost", "/opt/lost", "uci", {{"Hash", "2"}}, false});
    Make();
    Dialog->SetCurrent(RowOf("Lost"));
    Dialog->btnOptions->click(); // the stand-in EditOptions fails the test when asked
    EXPECT_EQ(Prompt.Errors, QStringList {"引擎参数: 无法启动引擎程序: /opt/lost"});
    EXPECT_EQ(Dialog->List(), List);
}

TEST(EngineListDialogLive, TheSettingsEntryIsProbedBesideTheFrontEnd)
{
    // The settings entry names vantor without a folder: it is found beside the
    // front end and asked for its options in its own dialect.
    TEngineList list;
    list.Entries = {{"vantor", "vantor", "vantor", {{"Hash", "64"}}, true}};
    TRecordingPrompt prompt;
    TEngineListDialog dialog(list, QStringLiteral(KELMIRA_BIN_DIR "/"), prompt);
    std::vector<std::string> offered;
    dialog.EditOptions = [&](const QString&, const std::vector<TEngineOptionSpec>& announced, TValues& values) {
        for (const TEngineOptionSpec& option : announced)
            offered.push_back(option.Name);
        values = {{"Threads", "2"}};
        return true;
    };
    dialog.SetCurrent(0);
    dialog.btnOptions->click();
    EXPECT_TRUE(prompt.Errors.isEmpty()) << prompt.Errors.join("\n").toStdString();
    for (const char* name : {"Hash", "Threads"})
        EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name;
    EXPECT_EQ(dialog.List().Entries[0].Options, (TValues {{"Threads", "2"}}));
}

} // namespace
