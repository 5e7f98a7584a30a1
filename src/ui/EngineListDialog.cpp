/*
 * Two dialogs for the engine list, worked on as a copy held by the list dialog. Its button
 * handlers take the selected row as an index into the entries, change the copy and then rebuild
 * the table and both combo boxes from it, so table row, combo index and entry index are the same
 * number. Adding and editing by hand go through the entry dialog, which fills in its entry after a
 * probe of the program has answered. The engines chosen for play and analysis are kept by name, so
 * a rename or a removal has to carry those two names along.
 */
#include "ui/EngineListDialog.h"

#include "control/GameController.h"
#include "ui/EngineOptionsDialog.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Reads the bytes as UTF-8. Std() below writes UTF-8 again, so a Chinese name or path comes back
// unchanged after a trip through a field.
QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string Std(const QString& s)
{
    return s.toStdString();
}

// The wait cursor while an engine is started and asked.
struct TWaitCursor {
    // Override cursors are a stack in Qt: each set needs one restore. Tying the pair to a scope
    // keeps them matched even when the probe leaves by an exception.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore a second time and take away a cursor that somebody else had set.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The cursor is restored on return, before the caller looks at the result, so an error prompt that
// follows appears with the normal cursor.
TEngineProbeResult ProbeWaiting(const TEngineProbe& probe, const QString& program, const std::string& protocol)
{
    TWaitCursor wait;
    return probe(program, protocol);
}

// For a probe that was not answered: its own reason, or a general sentence when it gave none, so
// that the prompt is not blank.
QString ProbeError(const TEngineProbeResult& r)
{
    return r.Error.empty() ? QStringLiteral("引擎没有应答") : Text(r.Error);
}

// Whether the handshake offers the xiangqi variant (a multi-variant engine,
// which has to be told to play it).
bool OffersXiangqi(const std::vector<std::string>& optionLines)
{
    const std::vector<TEngineOptionSpec> announced = ReadOptionSpecs(optionLines);
    const TEngineOptionSpec* variant = FindOption(announced, "UCI_Variant");
    // The option has to be a list with exactly "xiangqi" among its choices. An engine without the
    // option, or with it as another type, is not given the setting.
    return variant && variant->Type == TEngineOptionSpec::Combo
        && std::find(variant->Vars.begin(), variant->Vars.end(), "xiangqi") != variant->Vars.end();
}

// These words are shown in the combo box and also read back from it as the protocol handed to the
// probe, so they must not be translated.
const char* const kProtocols[] = {"vantor", "uci", "ucci"};
const char* const kFairyStockfishName = "Fairy-Stockfish";
const char* const kFairyStockfishInstalled = "/usr/games/fairy-stockfish";

// The order must agree with the header labels given in the list dialog's constructor.
enum TColumn { colName, colProgram, colProtocol };

} // namespace

// TEngineEntryDialog

TEngineEntryDialog::TEngineEntryDialog(const QString& title, const TEngineEntry& entry, const TEngineList& others,
    IPrompt& prompt, TEngineProbe probe, QWidget* parent)
    : QDialog(parent)
    , m_Entry(entry)
    , m_Others(others)
    , m_Prompt(prompt)
    , m_Probe(std::move(probe))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    edtName = new QLineEdit(Text(entry.Name));
    edtName->setPlaceholderText(QStringLiteral("留空则用引擎自报的名称"));
    form->addRow(QStringLiteral("名称"), edtName);

    edtProgram = new QLineEdit(Text(entry.Program));
    btnBrowse = new QPushButton(QStringLiteral("浏览…"));
    // A push button in a dialog can otherwise become the default one, and Enter in a field would
    // open the file chooser instead of confirming.
    btnBrowse->setAutoDefault(false);
    auto* programLine = new QHBoxLayout;
    programLine->addWidget(edtProgram, 1);
    programLine->addWidget(btnBrowse);
    form->addRow(QStringLiteral("程序"), programLine);

    cbProtocol = new QComboBox;
    // Index 0 stands for detection. accept() turns it into an empty protocol, so this item has to
    // stay first.
    cbProtocol->addItem(QStringLiteral("自动检测"));
    for (const char* protocol : kProtocols)
        cbProtocol->addItem(QString::fromLatin1(protocol));
    const int shown = cbProtocol->findText(Text(entry.Protocol));
    // An empty protocol, or one that is not in the list, falls back to detection. "uci" is found
    // at 2, after the detection item and "vantor".
    cbProtocol->setCurrentIndex(entry.Protocol.empty() || shown < 0 ? 0 : shown);
    form->addRow(QStringLiteral("协议"), cbProtocol);
    layout->addLayout(form);
    layout->addStretch(1);

    Buttons = new QDialogButtonBox;
    btnOk = Buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    btnCancel = Buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btnOk->setDefault(true);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &TEngineEntryDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TEngineEntryDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &TEngineEntryDialog::btnBrowseClick);

    resize(std::max(480, sizeHint().width()), sizeHint().height());
}

// An empty answer from the prompt leaves the typed program as it was.
void TEngineEntryDialog::btnBrowseClick()
{
    const QString program = m_Prompt.OpenFileName(QStringLiteral("选择引擎程序"), QStringLiteral("所有文件(*)|*"));
    if (!program.isEmpty())
        edtProgram->setText(program);
}

// Checks, probes, and then fills in the entry. Both failures return before m_Entry is touched, so
// the dialog stays open with the typed text and Entry() still gives what it gave before.
void TEngineEntryDialog::accept()
{
    const QString program = edtProgram->text().trimmed();
    if (program.isEmpty()) {
        m_Prompt.Error(windowTitle(), QStringLiteral("请填写引擎程序。"));
        edtProgram->setFocus();
        return;
    }
    // Index 0, and -1 for no selection, both become the empty protocol that asks the probe to find
    // the dialect.
    const std::string protocol = cbProtocol->currentIndex() <= 0 ? std::string() : Std(cbProtocol->currentText());
    const TEngineProbeResult found = ProbeWaiting(m_Probe, program, protocol);
    if (!found.Answered) {
        m_Prompt.Error(windowTitle(), ProbeError(found));
        return;
    }

    // A typed name comes first, then the name the engine reports, then the file name:
    // "/opt/engines/abc" without a reported name becomes "abc".
    std::string name = Std(edtName->text().trimmed());
    if (name.empty())
        name = !found.Name.empty() ? found.Name : Std(QFileInfo(program).fileName());
    // m_Others leaves out the entry being edited, so an engine that keeps its name does not clash
    // with itself.
    m_Entry.Name = m_Others.FreeName(name);
    m_Entry.Program = Std(program);
    // The dialect found is stored, not the choice in the box, so a later probe for the options
    // asks with a definite protocol even if detection was chosen here.
    m_Entry.Protocol = found.Protocol;
    // This step sets the variant but takes nothing away: the other options the entry came with are
    // kept when its program is changed.
    if (OffersXiangqi(found.OptionLines))
        m_Entry.SetOption("UCI_Variant", "xiangqi");
    QDialog::accept();
}

// TEngineListDialog

TEngineListDialog::TEngineListDialog(
    const TEngineList& list, const QString& programFolder, IPrompt& prompt, QWidget* parent)
    : QDialog(parent)
    , m_List(list)
    , m_ProgramFolder(programFolder)
    , m_Prompt(prompt)
{
    setWindowTitle(QStringLiteral("引擎管理"));

    // Reads m_ProgramFolder at the time of the call. The program is resolved against the folder
    // with its slash, while the working folder is passed without it: "/opt/desk/" becomes
    // "/opt/desk", and "/" alone is left as it is.
    Probe = [this](const QString& program, const std::string& protocol) {
        QString folder = m_ProgramFolder;
        if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
            folder.chop(1);
        return ProbeEngine(EngineProgramPath(m_ProgramFolder, program), folder, protocol);
    };
    // values is written after acceptance alone, so a cancelled dialog leaves the caller's options
    // as they were.
    EditOptions = [this](const QString& name, const std::vector<TEngineOptionSpec>& announced, TOptionValues& values) {
        TEngineOptionsDialog dialog(name, announced, values, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        values = dialog.Values();
        return true;
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    tblEngines = new QTableWidget(0, 3);
    tblEngines->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("程序"), QStringLiteral("协议")});
    tblEngines->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblEngines->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table is a view of m_List. Typing into a cell would change the text but not the entry
    // behind it.
    tblEngines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblEngines->setTextElideMode(Qt::ElideMiddle);
    tblEngines->setWordWrap(false);
    tblEngines->setAlternatingRowColors(true);
    tblEngines->setShowGrid(false);
    tblEngines->verticalHeader()->hide();
    tblEngines->verticalHeader()->setDefaultSectionSize(tblEngines->fontMetrics().height() + 10);
    tblEngines->horizontalHeader()->setHighlightSections(false);
    tblEngines->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Interactive);
    tblEngines->horizontalHeader()->setSectionResizeMode(colProgram, QHeaderView::Stretch);
    tblEngines->horizontalHeader()->setSectionResizeMode(colProtocol, QHeaderView::Interactive);
    top->addWidget(tblEngines, 1);

    auto* side = new QVBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("添加…"));
    btnEdit = new QPushButton(QStringLiteral("编辑…"));
    btnRemove = new QPushButton(QStringLiteral("删除"));
    btnOptions = new QPushButton(QStringLiteral("参数…"));
    btnAddFairyStockfish = new QPushButton(QStringLiteral("添加 Fairy-Stockfish"));
    for (QPushButton* b : {btnAdd, btnEdit, btnRemove, btnOptions})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(btnAddFairyStockfish);
    // Leaves Enter to the default button, "确定", whichever of these buttons was used last.
    for (QPushButton* b : {btnAdd, btnEdit, btnRemove, btnOptions, btnAddFairyStockfish})
        b->setAutoDefault(false);
    top->addLayout(side);
    layout->addLayout(top, 1);

    auto* choices = new QHBoxLayout;
    cbPlayEngine = new QComboBox;
    cbAnalysisEngine = new QComboBox;
    for (auto [text, box] : {std::pair {"对弈引擎", cbPlayEngine}, std::pair {"分析引擎", cbAnalysisEngine}}) {
        auto* label = new QLabel(QString::fromUtf8(text));
        label->setBuddy(box);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumWidth(160);
        choices->addWidget(label);
        choices->addWidget(box);
        choices->addSpacing(16);
    }
    choices->addStretch(1);
    layout->addLayout(choices);

    Buttons = new QDialogButtonBox;
    btnOk = Buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    btnCancel = Buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btnOk->setDefault(true);
    layout->addWidget(Buttons);

    // No check is needed on "确定", as each change went into m_List when it was made. Cancelling
    // does not undo them, so the caller has to look at the dialog's result before it takes List().
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TEngineListDialog::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEngineListDialog::btnEditClick);
    connect(btnRemove, &QPushButton::clicked, this, &TEngineListDialog::btnRemoveClick);
    connect(btnOptions, &QPushButton::clicked, this, &TEngineListDialog::btnOptionsClick);
    connect(btnAddFairyStockfish, &QPushButton::clicked, this, &TEngineListDialog::btnAddFairyStockfishClick);
    connect(tblEngines, &QTableWidget::itemSelectionChanged, this, &TEngineListDialog::UpdateButtons);
    // The settings file's entry cannot be edited, so a double click on it does nothing.
    connect(tblEngines, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && static_cast<size_t>(row) < m_List.Entries.size() && !m_List.Entries[row].FromSettings)
            btnEditClick();
    });
    // Hears the user's choices but not the refilling in ShowList(), which blocks the box's
    // signals. Index -1, an empty box, keeps the stored name.
    connect(cbPlayEngine, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && static_cast<size_t>(index) < m_List.Entries.size())
            m_List.PlayEngine = m_List.Entries[index].Name;
    });
    connect(cbAnalysisEngine, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && static_cast<size_t>(index) < m_List.Entries.size())
            m_List.AnalysisEngine = m_List.Entries[index].Name;
    });

    // Comes after all widgets exist, because it fills the table and both boxes and, through
    // UpdateButtons(), sets the state of the buttons.
    ShowList(m_List.Entries.empty() ? -1 : 0);
    resize(640, 400);
}

// The first candidate that is an executable file wins; a folder of the same name is passed over.
// The disk is asked at each call, so a program installed or removed while the dialog is open is
// noticed at the next update of the buttons.
QString TEngineListDialog::FairyStockfishProgram() const
{
    for (const QString& program :
        {EngineProgramPath(m_ProgramFolder, QStringLiteral("fairy-stockfish")), QString(kFairyStockfishInstalled)}) {
        const QFileInfo info(program);
        if (info.isFile() && info.isExecutable())
            return program;
    }
    return {};
}

// Canonical paths have links and ".." resolved, so an entry that names a link to the program
// counts as the same one. A file that does not exist has an empty canonical path; without the test
// for that, two missing programs would compare equal.
bool TEngineListDialog::Runs(const TEngineEntry& entry, const QString& program) const
{
    const QString mine = QFileInfo(EngineProgramPath(m_ProgramFolder, Text(entry.Program))).canonicalFilePath();
    return !mine.isEmpty() && mine == QFileInfo(program).canonicalFilePath();
}

// Single selection means one range at most. The row is also held against the list, since the list
// can already be shorter than the table until ShowList() has run. The index is good until the list
// next changes.
int TEngineListDialog::Current() const
{
    const QList<QTableWidgetSelectionRange> ranges = tblEngines->selectedRanges();
    if (ranges.isEmpty())
        return -1;
    const int row = ranges.first().topRow();
    return static_cast<size_t>(row) < m_List.Entries.size() ? row : -1;
}

// An index outside the table clears the selection. The buttons are updated here as well, because
// selecting a row that is already selected sends no signal, though the entry behind it may be a
// different one.
void TEngineListDialog::SetCurrent(int index)
{
    if (index >= 0 && index < tblEngines->rowCount())
        tblEngines->selectRow(index);
    else
        tblEngines->clearSelection();
    UpdateButtons();
}

void TEngineListDialog::ShowList(int select)
{
    {
        // Without this, a selection lost while the rows are rebuilt would call UpdateButtons() on
        // a half-filled table. The block ends with the inner scope, before the new selection is
        // made.
        const QSignalBlocker blockTable(tblEngines);
        tblEngines->clearContents();
        tblEngines->setRowCount(static_cast<int>(m_List.Entries.size()));
        for (int row = 0; row < tblEngines->rowCount(); ++row) {
            const TEngineEntry& e = m_List.Entries[row];
            auto* name = new QTableWidgetItem(Text(e.Name) + (e.FromSettings ? QStringLiteral(" (默认)") : QString()));
            auto* program = new QTableWidgetItem(Text(e.Program));
            // The cell shows the program as the entry names it, the tip where that name leads.
            program->setToolTip(EngineProgramPath(m_ProgramFolder, Text(e.Program)));
            auto* protocol = new QTableWidgetItem(Text(e.Protocol));
            tblEngines->setItem(row, colName, name);
            tblEngines->setItem(row, colProgram, program);
            tblEngines->setItem(row, colProtocol, protocol);
        }
    }
    // The names are seen whole up to a point; longer ones are cut in the middle.
    tblEngines->resizeColumnToContents(colName);
    // With 16 pixels of air, held between 140 and 240: contents of 90 give 106 and so 140,
    // contents of 300 give 316 and so 240.
    tblEngines->setColumnWidth(colName, std::clamp(tblEngines->columnWidth(colName) + 16, 140, 240));
    tblEngines->resizeColumnToContents(colProtocol);
    tblEngines->setColumnWidth(colProtocol, std::max(tblEngines->columnWidth(colProtocol) + 16, 64));

    for (auto [box, chosen] :
        {std::pair {cbPlayEngine, &m_List.PlayEngine}, std::pair {cbAnalysisEngine, &m_List.AnalysisEngine}}) {
        // Clearing and refilling moves the box's index. Unblocked, that would reach the handlers
        // set in the constructor and overwrite the stored choice with the first engine's name.
        const QSignalBlocker blockBox(box);
        box->clear();
        for (const TEngineEntry& e : m_List.Entries)
            box->addItem(Text(e.Name));
        // The found entry lies inside m_List.Entries, so its distance from the start is the combo
        // index: the third entry gives 2. A name without an entry shows the first one.
        const TEngineEntry* entry = m_List.Find(*chosen);
        box->setCurrentIndex(entry ? static_cast<int>(entry - m_List.Entries.data()) : 0);
    }
    SetCurrent(select);
}

void TEngineListDialog::UpdateButtons()
{
    // Editing and removal are for the user's own entries; options can be set for the settings
    // file's entry too.
    const int current = Current();
    const bool own = current >= 0 && !m_List.Entries[current].FromSettings;
    btnEdit->setEnabled(own);
    btnRemove->setEnabled(own);
    btnOptions->setEnabled(current >= 0);
    const QString fairy = FairyStockfishProgram();
    // With no program found, fairy is empty and Runs() matches nothing, which is why the
    // visibility below tests for the empty path separately.
    const bool listed = std::any_of(
        m_List.Entries.begin(), m_List.Entries.end(), [&](const TEngineEntry& e) { return Runs(e, fairy); });
    btnAddFairyStockfish->setVisible(!fairy.isEmpty() && !listed);
}

// editedIndex is -1 for a new engine. Otherwise that entry is taken out of the copy used for
// finding a free name, so that its own name does not count as taken. entry is written after
// acceptance alone.
bool TEngineListDialog::RunEntryDialog(const QString& title, TEngineEntry& entry, int editedIndex)
{
    TEngineList others = m_List;
    if (editedIndex >= 0)
        others.Entries.erase(others.Entries.begin() + editedIndex);
    TEngineEntryDialog dialog(title, entry, others, m_Prompt, Probe, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    entry = dialog.Entry();
    return true;
}

// The new entry goes to the end and is selected: as the third entry it has index 2.
void TEngineListDialog::Add(TEngineEntry entry)
{
    m_List.Entries.push_back(std::move(entry));
    ShowList(static_cast<int>(m_List.Entries.size()) - 1);
}

void TEngineListDialog::btnAddClick()
{
    TEngineEntry entry;
    if (RunEntryDialog(QStringLiteral("添加引擎"), entry, -1))
        Add(std::move(entry));
}

void TEngineListDialog::btnEditClick()
{
    const int current = Current();
    if (current < 0 || m_List.Entries[current].FromSettings)
        return;
    // A copy, so that cancelling leaves the list alone.
    TEngineEntry entry = m_List.Entries[current];
    if (!RunEntryDialog(QStringLiteral("编辑引擎"), entry, current))
        return;
    // old refers to the name inside the list, so the two choices have to follow the rename before
    // the entry is overwritten below; afterwards it would already read as the new name.
    const std::string& old = m_List.Entries[current].Name;
    for (std::string* chosen : {&m_List.PlayEngine, &m_List.AnalysisEngine})
        if (*chosen == old)
            *chosen = entry.Name;
    m_List.Entries[current] = std::move(entry);
    ShowList(current);
}

void TEngineListDialog::btnRemoveClick()
{
    const int current = Current();
    if (current < 0 || m_List.Entries[current].FromSettings)
        return;
    // Copied, because erasing the entry ends the life of its name, which is still needed for the
    // comparison.
    const std::string name = m_List.Entries[current].Name;
    m_List.Entries.erase(m_List.Entries.begin() + current);
    // A choice that pointed at the removed engine moves to the first one left, or becomes empty
    // with the list.
    for (std::string* chosen : {&m_List.PlayEngine, &m_List.AnalysisEngine})
        if (*chosen == name)
            *chosen = m_List.Entries.empty() ? std::string() : m_List.Entries.front().Name;
    // Selects the entry that moved up, or the new last one: removing index 2 of three gives min(2,
    // 1) = 1. After the last removal it is -1, which clears the selection.
    ShowList(std::min(current, static_cast<int>(m_List.Entries.size()) - 1));
}

void TEngineListDialog::btnOptionsClick()
{
    const int current = Current();
    if (current < 0)
        return;
    // A reference into the list, good up to the end because the entries are neither added to nor
    // removed in between.
    const TEngineEntry& entry = m_List.Entries[current];
    const TEngineProbeResult found = ProbeWaiting(Probe, Text(entry.Program), entry.Protocol);
    if (!found.Answered) {
        m_Prompt.Error(QStringLiteral("引擎参数"), ProbeError(found));
        return;
    }
    // The editor works on a copy, so a cancel changes nothing.
    TOptionValues values = entry.Options;
    if (!EditOptions(Text(entry.Name), ReadOptionSpecs(found.OptionLines), values))
        return;
    // The options the front end sets itself are not offered, and stay as they are.
    for (const auto& [name, value] : entry.Options) {
        // The editor returns changed values alone, without the front end's own options. An entry
        // with UCI_Variant=xiangqi whose user sets Hash gets back just Hash, and UCI_Variant is
        // added again here. The test keeps a name from being listed twice if the editor did return
        // it.
        const bool given = std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
        if (TEngineOptionsDialog::ManagedByFrontEnd(name) && !given)
            values.emplace_back(name, value);
    }
    m_List.Entries[current].Options = std::move(values);
}

// Adds the engine without a probe, so the dialect and the variant that the entry dialog would have
// found are written in directly.
void TEngineListDialog::btnAddFairyStockfishClick()
{
    const QString program = FairyStockfishProgram();
    // The file may have gone since the button was last shown.
    if (program.isEmpty())
        return;
    TEngineEntry entry;
    entry.Name = m_List.FreeName(kFairyStockfishName);
    entry.Program = Std(program);
    entry.Protocol = "uci";
    entry.Options = {{"UCI_Variant", "xiangqi"}};
    Add(std::move(entry));
}
