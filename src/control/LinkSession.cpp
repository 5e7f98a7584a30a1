#include "control/LinkSession.h"

#include "rules/StringTable.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

TLinkSession::TLinkSession(ILinkedGame& game, IScreen& screen, ITimerService& timers, TSqliteDatabase* schemes)
    : m_Game(game)
    , m_Screen(screen)
    , m_Schemes(schemes)
    , m_Connector(screen, timers)
    , m_ConnectTimer(timers.CreateTimer([this] { ConnectTick(); }))
{
    m_Connector.OnDisconnect = [this](TConnector*) { Disconnected(); };
    m_Connector.OnSyncChanged = [this](bool synced) { SyncChanged(synced); };
    m_Connector.OnMove = [this](TConnector*, int from, int to, int side) { MoveSeen(from, to, side); };
    SetSettings(m_Settings);
}

TLinkSession::~TLinkSession()
{
    m_Connector.OnDisconnect = nullptr;
    m_Connector.OnSyncChanged = nullptr;
    m_Connector.OnMove = nullptr;
}

// Settings

void TLinkSession::SetSettings(const TLinkSettings& settings)
{
    m_Settings = settings;
    m_Settings.ScanIndex = std::clamp(settings.ScanIndex, 0, 3);
    m_Settings.DelayIndex = std::clamp(settings.DelayIndex, 0, 3);
    m_Settings.MoveType = std::clamp(settings.MoveType, 0, 2);
    if (m_Settings.Mode == TLinkMode::None)
        m_Settings.Mode = TLinkMode::Automatic;
    m_Connector.SetScanInterval(TLinkSettings::ScanIntervals[m_Settings.ScanIndex]);
    m_Connector.SetMoveDelay(TLinkSettings::Delays[m_Settings.DelayIndex]);
    m_Connector.SetMoveType(m_Settings.MoveType);
    m_Connector.SetYtAuto(m_Settings.Arena);
    if (m_Settings.Arena)
        m_ConnectTimer->Start(1000);
    else
        m_ConnectTimer->Stop();
    ReloadSchemes(); // chooses the named scheme, and tells of the change
}

void TLinkSession::Change(const std::function<void(TLinkSettings&)>& change)
{
    TLinkSettings settings = m_Settings;
    change(settings);
    SetSettings(settings);
}

void TLinkSession::SetScanIndex(int index)
{
    Change([index](TLinkSettings& s) { s.ScanIndex = index; });
}

void TLinkSession::SetDelayIndex(int index)
{
    Change([index](TLinkSettings& s) { s.DelayIndex = index; });
}

void TLinkSession::SetMoveType(int type)
{
    Change([type](TLinkSettings& s) { s.MoveType = type; });
}

void TLinkSession::SetArena(bool on)
{
    Change([on](TLinkSettings& s) { s.Arena = on; });
}

void TLinkSession::SetAutoRefresh(bool on)
{
    m_Settings.AutoRefresh = on;
    if (on && m_Linked && !Automatic())
        SyncBoard();
    Changed();
}

void TLinkSession::SetMode(TLinkMode mode)
{
    if (mode == TLinkMode::None)
        mode = TLinkMode::Automatic;
    m_Settings.Mode = mode;
    if (m_Linked) {
        m_Game.SetLink(true, mode);
        TakeOver(false, false);
    }
    Changed();
}

// Connecting

std::string TLinkSession::Connect(int side)
{
    if (m_Linked)
        return std::string();
    if (SchemeName().empty())
        return side == -1 ? std::string() : LoadStr(txtChooseScheme);
    const TConnConfig& scheme = m_Connector.Config();
    const TWindowId window = FindSchemeWindow(m_Screen, scheme);
    if (!window)
        return side == -1 ? std::string() : Replace(LoadStr(txtNoSchemeWindow), "%s", scheme.title);
    if (m_Game.DemoOn())
        m_Game.StopDemo();
    m_Linked = true;
    m_Game.SetLink(true, m_Settings.Mode);
    m_Connector.StartLink(window, side);
    Changed();
    return std::string();
}

void TLinkSession::Disconnect()
{
    if (m_Connector.Linked())
        m_Connector.StopLink();
    else if (m_Linked)
        Disconnected(); // the link had already stopped scanning after an error
}

void TLinkSession::ConnectTick()
{
    if (!m_Linked && !m_Game.DemoOn())
        Connect(-1);
}

void TLinkSession::Disconnected()
{
    m_Linked = false;
    m_Game.LinkLost();
    Changed();
}

// The linked game

void TLinkSession::TakeOver(bool sendNewGame, bool resetClocks)
{
    m_Game.NewGameFromConnect(
        m_Connector.LinkPosition(), m_Connector.Reversed() == 1 ? 1 : 0, sendNewGame, resetClocks);
}

void TLinkSession::SyncChanged(bool synced)
{
    if (!synced) {
        m_Game.PutJournalAside();
        return;
    }
    TakeOver(true, true);
}

void TLinkSession::MoveSeen(int from, int to, int side)
{
    if (Automatic()) {
        if (!PlaysSide(m_Game.EngineRole(), side))
            return; // our own move, seen over there
        TccPosition game = m_Game.LinkedGame(); // legality asks a position it may change and restore
        if (!game.IsLegalMove(from, to))
            throw std::runtime_error("Connector send invalidate move!");
        m_Game.PlayLinkedMove(from, to);
    } else if (m_Settings.AutoRefresh) {
        SyncBoard();
    }
}

void TLinkSession::SyncBoard()
{
    if (!m_Linked)
        return;
    if (Automatic())
        throw std::runtime_error("actSyncBoardExecute fail.");
    // The link's game taken over as it stands: no new game for the engine, the clocks as they are.
    TakeOver(false, false);
}

void TLinkSession::SendMove(int move)
{
    if (m_Linked && Automatic())
        m_Connector.SendMove(move >> 8, move & 0xff);
}

// Schemes

void TLinkSession::ReloadSchemes()
{
    m_Entries.clear();
    if (m_Schemes)
        m_Entries = TConnStore(*m_Schemes).List();
    m_Chosen = 0;
    for (size_t i = 0; i < m_Entries.size() && m_Chosen == 0; ++i)
        if (SameName(m_Entries[i].proj_name, m_Settings.SchemeName))
            m_Chosen = static_cast<int>(i) + 1;
    m_Connector.SetConfig(m_Chosen ? &m_Entries[static_cast<size_t>(m_Chosen - 1)] : nullptr);
    m_Settings.SchemeName = SchemeName();
    Changed();
}

std::vector<std::string> TLinkSession::SchemeEntries() const
{
    std::vector<std::string> entries {LoadStr(txtNone)};
    for (const TConnConfig& c : m_Entries)
        entries.push_back(c.proj_name);
    return entries;
}

void TLinkSession::ChooseScheme(int entry)
{
    const bool valid = entry >= 1 && entry <= static_cast<int>(m_Entries.size());
    m_Chosen = valid ? entry : 0;
    m_Connector.SetConfig(valid ? &m_Entries[static_cast<size_t>(entry - 1)] : nullptr);
    m_Settings.SchemeName = SchemeName();
    Changed();
}

std::string TLinkSession::Description() const
{
    const std::string& name = SchemeName();
    return (name.empty() ? std::string(LoadStr(txtNone)) : name) + ' '
        + TLinkSettings::ScanCaptions[m_Settings.ScanIndex] + ' ' + TLinkSettings::DelayCaptions[m_Settings.DelayIndex]
        + ' ';
}

void TLinkSession::Changed()
{
    if (OnChanged)
        OnChanged();
}
