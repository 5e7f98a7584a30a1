/*
 * Connects the game controller with the search line panel and the board, and looks after the
 * engine list. Controller signals refresh the panel and the arrows, while the panel's requests go
 * back to the controller. m_Engines is the working copy of the list: it is read from a file in
 * m_Folder, changed through the prompt's dialogs, saved, and handed to the controller again after
 * each change. LoadEngines() has to come before ManageEngines(), which does nothing while the list
 * is empty.
 */
#include "ui/EngineDesk.h"

#include "board/ccBoard.h"
#include "control/GameController.h"
#include "engine/EngineOptionSpec.h"
#include "rules/Gbk.h"
#include "settings/EngineList.h"
#include "ui/EngineOptionsDialog.h"
#include "ui/Prompt.h"
#include "ui/SearchLinePanel.h"
#include "ui/UiText.h"

#include <algorithm>

// The controller, panel, board and prompt are held by reference and must outlive the desk. The
// closing calls fill the panel at once, without waiting for a first signal.
TEngineDesk::TEngineDesk(TGameController& controller, TSearchLinePanel& panel, TccBoard& board, IPrompt& prompt,
    std::filesystem::path folder, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Panel(panel)
    , m_Board(board)
    , m_Prompt(prompt)
    , m_Folder(std::move(folder))
{
    connect(&controller, &TGameController::BestLinesChanged, this, &TEngineDesk::ShowLines);
    connect(&controller, &TGameController::ModeChanged, this, &TEngineDesk::ShowLines);
    connect(&controller, &TGameController::BoardChanged, this, &TEngineDesk::ShowBoardArrows);
    connect(&controller, &TGameController::CommandsChanged, this,
        [this] { m_Panel.SetSeveralLinesAvailable(m_Controller.SeveralLinesAvailable()); });
    connect(&panel, &TSearchLinePanel::LineCountChanged, this, [this](int count) { m_Controller.SetLineCount(count); });
    connect(&panel, &TSearchLinePanel::ExcludeRequested, this, [this](int move) { m_Controller.ExcludeMove(move); });
    connect(&panel, &TSearchLinePanel::ClearExcludedRequested, this, [this] { m_Controller.ClearExcluded(); });
    m_Panel.SetLineCount(m_Controller.LineCount());
    ShowLines();
}

void TEngineDesk::LoadEngines(const TEngineSettings& settings)
{
    m_Engines = LoadEngineList(EngineListFile(m_Folder), settings);
    m_Controller.SetEngineList(m_Engines);
}

// A failed save is reported but not undone: m_Engines keeps the change, and ManageEngines() and
// EditOptions() still pass it to the controller for this session.
bool TEngineDesk::SaveEngines()
{
    if (SaveEngineList(EngineListFile(m_Folder), m_Engines))
        return true;
    m_Prompt.Error(UiText(txtHint),
        QStringLiteral("引擎列表未能保存到 %1。").arg(QString::fromStdString(EngineListFile(m_Folder).string())));
    return false;
}

// Lines and arrows

void TEngineDesk::ShowLines()
{
    const std::vector<TBestLine>& rows = m_Controller.BestLines().Rows();
    m_Panel.ShowBestLines(rows);
    m_Panel.SetSeveralLinesAvailable(m_Controller.SeveralLinesAvailable());
    m_Panel.SetExcludeAllowed(m_Controller.Mode() == TGameMode::Analyzing);
    // Handed to the panel even when empty, which clears moves shown earlier.
    QStringList excluded;
    if (!m_Controller.Excluded().empty()) {
        // Only when there are any: this runs for every batch of lines.
        TccPosition game = m_Controller.Game();
        for (int move : m_Controller.Excluded())
            excluded << QString::fromStdString(GbkToUtf8(game.MoveToChinese(move)));
    }
    m_Panel.ShowExcluded(excluded);
    ShowBoardArrows();
}

void TEngineDesk::ShowBoardArrows()
{
    // The first row's Fen stands for all rows, and the empty check must precede front(). If a
    // condition fails, the empty vector still goes to the board and removes the old arrows.
    const std::vector<TBestLine>& rows = m_Controller.BestLines().Rows();
    std::vector<TBoardArrow> arrows;
    // Only lines of the position on the board: not those of one navigated away from.
    if (m_ArrowsOn && !rows.empty() && rows.front().Fen == m_Controller.Game().GetFen())
        for (const TLineArrow& a : ArrowsOfLines(rows))
            arrows.push_back({a.From, a.To, a.Strength});
    m_Board.SetArrows(std::move(arrows));
}

void TEngineDesk::ShowArrows(bool on)
{
    m_ArrowsOn = on;
    m_Board.SetArrowsVisible(on);
    ShowBoardArrows();
}

// The panel is given the count read back from the controller, not the one asked for, so the two
// agree even if the controller settles on another.
void TEngineDesk::SetLineCount(int count)
{
    m_Controller.SetLineCount(count);
    m_Panel.SetLineCount(m_Controller.LineCount());
}

int TEngineDesk::LineCount() const
{
    return m_Controller.LineCount();
}

// The engines

void TEngineDesk::ManageEngines()
{
    // Edited as a copy, so cancelling, or leaving no engine in the list, keeps m_Engines as it
    // was.
    TEngineList list = m_Engines; // the session's list too
    if (list.Entries.empty())
        return; // read when the engine starts
    QString folder = QString::fromStdString(m_Folder.string());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!m_Prompt.ManageEngines(list, folder) || list.Entries.empty())
        return;
    m_Engines = list;
    SaveEngines();
    m_Controller.SetEngineList(m_Engines);
}

void TEngineDesk::EditOptions()
{
    CEngine* engine = m_Controller.Engine();
    if (!engine || m_Controller.EngineStarting())
        return;
    const std::vector<TEngineOptionSpec> specs = engine->OptionSpecs();
    // Points into m_Engines, so writing to the entry changes the list that is saved below. It may
    // be null; the options then reach the running engine but are not stored.
    TEngineEntry* entry = m_Engines.Find(m_Controller.RunningEngine());
    std::vector<std::pair<std::string, std::string>> values
        = entry ? entry->Options : std::vector<std::pair<std::string, std::string>>();
    std::vector<std::string> pressed;
    const QString name = QString::fromStdString(
        m_Controller.RunningEngine().empty() ? engine->EngineName().toStdString() : m_Controller.RunningEngine());
    if (!m_Prompt.EditEngineOptions(name, specs, values, pressed))
        return;
    // What the dialog does not show (set by the program itself, or not
    // announced by this engine) stays as it was.
    std::vector<std::pair<std::string, std::string>> kept;
    if (entry)
        for (const auto& [option, value] : entry->Options) {
            const TEngineOptionSpec* spec = FindOption(specs, option);
            if (!spec || TEngineOptionsDialog::ManagedByFrontEnd(option))
                kept.emplace_back(option, value);
        }
    // The new values go to the engine now, and with it at every start.
    for (const TEngineOptionSpec& spec : specs) {
        if (spec.Type == TEngineOptionSpec::Button || TEngineOptionsDialog::ManagedByFrontEnd(spec.Name))
            continue; // not offered: the program sets these itself
        // An option missing from values counts as its default, and so does one with nothing
        // stored. With default 16 and 64 stored, a missing option gives now = 16 and is sent; with
        // nothing stored, a given 16 equals the default and is not.
        auto given = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == spec.Name; });
        const std::string now = given != values.end() ? given->second : spec.Default;
        const std::string before = entry ? entry->Option(spec.Name) : std::string();
        if (now != (before.empty() ? spec.Default : before))
            engine->SetOption(QString::fromStdString(spec.Name), QString::fromStdString(now), false);
    }
    // Buttons come after the options, so they act on the new values. They are not stored.
    for (const std::string& button : pressed)
        engine->PressButton(QString::fromStdString(button));
    if (entry) {
        // An option set before and now back at its default keeps that default
        // explicitly: the settings file's EngineOptions would bring the old value back.
        for (const TEngineOptionSpec& spec : specs)
            if (spec.Type != TEngineOptionSpec::Button && !TEngineOptionsDialog::ManagedByFrontEnd(spec.Name)
                && !entry->Option(spec.Name).empty()
                && std::none_of(values.begin(), values.end(), [&](const auto& v) { return v.first == spec.Name; }))
                values.emplace_back(spec.Name, spec.Default);
        // Replaced only now, because the loops above still compare with the stored values through
        // entry->Option().
        entry->Options = kept;
        for (const auto& v : values)
            entry->Options.push_back(v);
        SaveEngines();
        m_Controller.SetEngineList(m_Engines);
    }
}

void TEngineDesk::Restart()
{
    m_Controller.RestartEngine();
}
