#include "ui/LinkControl.h"

#include "connector/ConnConfig.h"
#include "db/Sqlite.h"
#include "rules/StringTable.h"
#include "ui/Prompt.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <algorithm>
#include <stdexcept>

namespace {

QString Str(int id)
{
    return QString::fromUtf8(LoadStr(id));
}

constexpr TActionId kScanButtons[] = {actScan2, actScan5, actScan10, actScan20};
constexpr int kScanIntervals[] = {500, 200, 100, 50};
constexpr TActionId kDelayButtons[] = {actDelayNone, actDelayHalf, actDelayOne, actDelayTwo};
constexpr int kDelays[] = {0, 500, 1000, 2000};
constexpr TActionId kTypeButtons[] = {actMoveTypeYT, actMoveTypeQQ, actMoveTypeBF};

template <size_t N> int IndexOf(const TActionId (&ids)[N], TActionId id)
{
    for (size_t i = 0; i < N; ++i)
        if (ids[i] == id)
            return static_cast<int>(i);
    return -1;
}

// The index of a group's pressed button, or otherwise when none is.
template <size_t N>
int PressedIndex(const TActionId (&ids)[N], const std::function<QAction*(TActionId)>& action, int otherwise)
{
    for (size_t i = 0; i < N; ++i)
        if (action(ids[i])->isChecked())
            return static_cast<int>(i);
    return otherwise;
}

} // namespace

TLinkControl::TLinkControl(TGameController& controller, IPrompt* prompt, IScreen& screen, ITimerService& timers,
    TSqliteDatabase* schemes, THooks hooks, QMenu* schemeMenu, QAction* description, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Prompt(prompt)
    , m_Screen(screen)
    , m_Schemes(schemes)
    , m_Hooks(std::move(hooks))
    , m_SchemeMenu(schemeMenu)
    , m_Description(description)
    , m_Connector(screen, timers)
{
    m_Connector.OnDisconnect = [this](TConnector*) { Disconnected(); };
    m_Connector.OnSyncChanged = [this](bool synced) { SyncChanged(synced); };
    m_Connector.OnMove = [this](TConnector*, int from, int to, int side) { MoveSeen(from, to, side); };
    m_ConnectTimer.setInterval(1000);
    connect(&m_ConnectTimer, &QTimer::timeout, this, &TLinkControl::ConnectTick);
    // The engine's moves in an automatic linked game go to the other program.
    m_Controller.SendMove = [this](int move) {
        if (m_Linked && Automatic())
            m_Connector.SendMove(move >> 8, move & 0xff);
    };
    if (m_SchemeMenu) {
        auto* group = new QActionGroup(this);
        group->setExclusive(true);
        connect(m_SchemeMenu, &QMenu::aboutToShow, this, [this, group] {
            // The list as the table holds it, the connector's scheme checked.
            qDeleteAll(group->actions());
            const QStringList entries = SchemeEntries();
            const QString current = SchemeName();
            for (int i = 0; i < entries.size(); ++i) {
                QAction* a = m_SchemeMenu->addAction(entries[i]);
                a->setCheckable(true);
                group->addAction(a);
                const bool chosen = i == 0 ? current.isEmpty() : entries[i].compare(current, Qt::CaseInsensitive) == 0;
                a->setChecked(chosen);
                connect(a, &QAction::triggered, this, [this, i] { ChooseScheme(i); });
            }
        });
    }
    Action(actAutoMode)->setChecked(true);
    Action(actAutoRefresh)->setChecked(true);
    Action(actSyncBoard)->setEnabled(false);
}

void TLinkControl::Restore(int scanIndex, int delayIndex, int moveType, const QString& schemeName, bool arena)
{
    Action(kScanButtons[std::clamp(scanIndex, 0, 3)])->trigger();
    Action(kDelayButtons[std::clamp(delayIndex, 0, 3)])->trigger();
    Action(kTypeButtons[std::clamp(moveType, 0, 2)])->trigger();
    Action(actAutoArena)->setChecked(arena);
    ArenaToggled(arena);
    LoadConfigList(schemeName);
    UpdateConnDesc();
}

int TLinkControl::ScanIndex() const
{
    return PressedIndex(kScanButtons, m_Hooks.Action, 1);
}

int TLinkControl::DelayIndex() const
{
    return PressedIndex(kDelayButtons, m_Hooks.Action, 1);
}

int TLinkControl::MoveTypeIndex() const
{
    return PressedIndex(kTypeButtons, m_Hooks.Action, 0);
}

bool TLinkControl::Arena() const
{
    return Action(actAutoArena)->isChecked();
}

bool TLinkControl::Automatic() const
{
    return Action(actAutoMode)->isChecked();
}

TLinkMode TLinkControl::Mode() const
{
    return Automatic() ? TLinkMode::Automatic : TLinkMode::Manual;
}

void TLinkControl::ConnectToWindow(int side)
{
    const TConnConfig& scheme = m_Connector.Config();
    if (m_Connector.GetConfigName().empty()) {
        if (side != -1)
            m_Prompt->Error(Str(901), Str(912));
        return;
    }
    const TWindowId window = FindSchemeWindow(m_Screen, scheme);
    if (!window) {
        if (side != -1)
            m_Prompt->Error(Str(901), Str(906).replace(QStringLiteral("%s"), QString::fromStdString(scheme.title)));
        return;
    }
    if (m_Controller.DemoOn())
        m_Controller.ToggleDemo([](const QString&) { return true; });
    m_Linked = true;
    m_Controller.SetLink(true, Mode());
    m_Connector.StartLink(window, side);
    if (m_Hooks.SetStatus)
        m_Hooks.SetStatus(QString());
}

void TLinkControl::Disconnect()
{
    if (m_Connector.Linked())
        m_Connector.StopLink();
    else if (m_Linked)
        Disconnected(); // the link had already stopped scanning after an error
}

void TLinkControl::ConnectTick()
{
    if (!m_Linked && !m_Controller.DemoOn())
        ConnectToWindow(-1);
}

void TLinkControl::Disconnected()
{
    m_Linked = false;
    m_Controller.LinkLost();
}

void TLinkControl::SyncChanged(bool synced)
{
    if (!synced) {
        if (m_Hooks.PutJournalAside)
            m_Hooks.PutJournalAside();
        return;
    }
    m_Controller.NewGameFromConnect(m_Connector.LinkPosition(), m_Connector.Reversed() == 1 ? 1 : 0, true, true);
}

void TLinkControl::MoveSeen(int from, int to, int side)
{
    if (Automatic()) {
        if (side != m_Controller.EngineRole())
            return; // the engine's own move, seen over there
        if (!m_Controller.Game.IsLegalMove(from, to))
            throw std::runtime_error("Connector send invalidate move!");
        m_Controller.PlayLinkedMove(from, to);
    } else if (Action(actAutoRefresh)->isChecked()) {
        SyncBoard();
    }
}

void TLinkControl::SyncBoard()
{
    if (!m_Linked)
        return;
    if (Automatic())
        throw std::runtime_error("actSyncBoardExecute fail.");
    // The link's game taken over as it stands: no new game for the engine, the clocks as they are.
    m_Controller.NewGameFromConnect(m_Connector.LinkPosition(), m_Connector.Reversed() == 1 ? 1 : 0, false, false);
}

void TLinkControl::ModeChanged()
{
    Action(actSyncBoard)->setEnabled(!Automatic());
    if (m_Linked) {
        m_Controller.SetLink(true, Mode());
        m_Controller.NewGameFromConnect(m_Connector.LinkPosition(), m_Connector.Reversed() == 1 ? 1 : 0, false, false);
    }
}

void TLinkControl::AutoRefreshClicked()
{
    if (m_Linked && Action(actAutoRefresh)->isChecked() && !Automatic())
        SyncBoard();
}

void TLinkControl::ArenaToggled(bool on)
{
    m_Connector.SetYtAuto(on);
    if (on)
        m_ConnectTimer.start();
    else
        m_ConnectTimer.stop();
}

void TLinkControl::ScanChosen(TActionId id)
{
    m_Connector.SetScanInterval(kScanIntervals[IndexOf(kScanButtons, id)]);
    UpdateConnDesc();
}

void TLinkControl::DelayChosen(TActionId id)
{
    m_Connector.SetMoveDelay(kDelays[IndexOf(kDelayButtons, id)]);
    UpdateConnDesc();
}

void TLinkControl::MoveTypeChosen(TActionId id)
{
    m_Connector.SetMoveType(IndexOf(kTypeButtons, id));
}

void TLinkControl::ManageSchemes()
{
    if (m_Hooks.ManageSchemes)
        m_Hooks.ManageSchemes();
    LoadConfigList(SchemeName());
    UpdateConnDesc();
}

void TLinkControl::MenuOpening()
{
    Action(actConnectManage)->setEnabled(!m_Linked);
    if (m_SchemeMenu)
        m_SchemeMenu->setEnabled(!m_Linked);
}

void TLinkControl::UpdateConnDesc()
{
    if (!m_Description)
        return;
    const QString name = SchemeName();
    // A group with no button down adds nothing but its space.
    auto caption = [this](const auto& ids) {
        const int i = PressedIndex(ids, m_Hooks.Action, -1);
        return i < 0 ? QString() : Action(ids[i])->text();
    };
    const QString text = (name.isEmpty() ? Str(911) : name) + QLatin1Char(' ') + caption(kScanButtons)
        + QLatin1Char(' ') + caption(kDelayButtons) + QLatin1Char(' ');
    m_Description->setText(text);
}

void TLinkControl::LoadConfigList(const QString& name)
{
    m_Entries.clear();
    if (m_Schemes)
        m_Entries = TConnStore(*m_Schemes).List();
    const TConnConfig* chosen = nullptr;
    for (const TConnConfig& c : m_Entries)
        if (!chosen && QString::fromStdString(c.proj_name).compare(name, Qt::CaseInsensitive) == 0)
            chosen = &c;
    m_Connector.SetConfig(chosen);
}

QStringList TLinkControl::SchemeEntries() const
{
    QStringList entries {Str(911)};
    for (const TConnConfig& c : m_Entries)
        entries << QString::fromStdString(c.proj_name);
    return entries;
}

void TLinkControl::ChooseScheme(int entry)
{
    m_Connector.SetConfig(entry >= 1 && entry <= static_cast<int>(m_Entries.size())
            ? &m_Entries[static_cast<size_t>(entry - 1)]
            : nullptr);
    UpdateConnDesc();
}
