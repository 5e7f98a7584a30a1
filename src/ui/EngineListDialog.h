#pragma once

#include "engine/EngineOptionSpec.h"
#include "engine/EngineProbe.h"
#include "settings/EngineList.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class IPrompt;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Starts an engine program (as an entry names it) for its handshake:
// protocol "" finds the dialect.
using TEngineProbe = std::function<TEngineProbeResult(const QString& program, const std::string& protocol)>;

// "添加引擎" / "编辑引擎": the name, the program and the dialect of one engine.
// "确定" starts the program for its handshake (under the wait cursor) and
// closes the dialog only when the engine answered; otherwise the reason goes
// to the prompt. The entry then has the dialect found, a name that no other
// entry has (the engine's id name, or the program's file name, when none was
// typed) and UCI_Variant=xiangqi when the engine offers that variant.
class TEngineEntryDialog : public QDialog {
    Q_OBJECT
public:
    // others: the list's other entries, for the name. prompt (not owned)
    // shows the errors and chooses the program file.
    TEngineEntryDialog(const QString& title, const TEngineEntry& entry, const TEngineList& others, IPrompt& prompt,
        TEngineProbe probe, QWidget* parent = nullptr);

    // The entry as accepted (before that, as given).
    const TEngineEntry& Entry() const { return m_Entry; }
    // "浏览…": the program file, through the prompt.
    void btnBrowseClick();

    QLineEdit* edtName;
    QLineEdit* edtProgram;
    QPushButton* btnBrowse;
    QComboBox* cbProtocol; // "自动检测", "vantor", "uci", "ucci"
    QDialogButtonBox* Buttons;
    QPushButton* btnOk;
    QPushButton* btnCancel;

public slots:
    void accept() override;

private:
    TEngineEntry m_Entry;
    TEngineList m_Others;
    IPrompt& m_Prompt;
    TEngineProbe m_Probe;
};

// "引擎管理": the engines the user has, and which of them plays and which
// analyses. Engines are added (by hand, or Fairy-Stockfish where it is
// installed), edited, removed, and their options set from what the engine
// itself announces. The settings file's entry keeps its program and dialect:
// only its options can be set here. Everything works on a copy of the list,
// read back with List() after "确定".
class TEngineListDialog : public QDialog {
    Q_OBJECT
public:
    using TOptionValues = std::vector<std::pair<std::string, std::string>>;

    // programFolder: the front end's folder (ending in '/'), where engine
    // programs named without a folder are looked for first, and where engines
    // run. prompt (not owned) shows the errors and chooses files.
    TEngineListDialog(
        const TEngineList& list, const QString& programFolder, IPrompt& prompt, QWidget* parent = nullptr);

    const TEngineList& List() const { return m_List; }

    // The handshake of an entry's program, as the entry names it. ProbeEngine
    // in the program folder unless replaced.
    TEngineProbe Probe;
    // Lets the user set the options of the engine name: values come in as set
    // so far and go out as chosen; false when cancelled. "引擎参数" unless replaced.
    std::function<bool(const QString& name, const std::vector<TEngineOptionSpec>& announced, TOptionValues& values)>
        EditOptions;

    // Where Fairy-Stockfish is installed ("" when nowhere): beside the front
    // end or on PATH, else /usr/games.
    QString FairyStockfishProgram() const;

    // The buttons.
    void btnAddClick();
    void btnEditClick();
    void btnRemoveClick();
    void btnOptionsClick();
    void btnAddFairyStockfishClick();

    // The entry of the selected row (-1 when none), and selecting one.
    int Current() const;
    void SetCurrent(int index);

    QTableWidget* tblEngines; // "名称", "程序", "协议"
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnRemove;
    QPushButton* btnOptions;
    QPushButton* btnAddFairyStockfish; // shown while Fairy-Stockfish is installed but not listed
    QComboBox* cbPlayEngine; // "对弈引擎"
    QComboBox* cbAnalysisEngine; // "分析引擎"
    QDialogButtonBox* Buttons;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    // The table and the two choices from the list, row index kept selected.
    void ShowList(int select);
    void UpdateButtons();
    // Whether the entry's program is the program (both as they resolve).
    bool Runs(const TEngineEntry& entry, const QString& program) const;
    // Runs the entry dialog on entry; true, with entry changed, on "确定".
    bool RunEntryDialog(const QString& title, TEngineEntry& entry, int editedIndex);
    void Add(TEngineEntry entry);

    TEngineList m_List;
    QString m_ProgramFolder;
    IPrompt& m_Prompt;
};
