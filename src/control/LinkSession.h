#pragma once

#include "connector/ConnConfig.h"
#include "connector/Connector.h"
#include "connector/Screen.h"
#include "control/CommandStates.h"
#include "control/LinkSettings.h"
#include "rules/ccPosition.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSqliteDatabase;

// What the link needs of the game it plays: the game controller, or a fake in tests.
class ILinkedGame {
public:
    virtual ~ILinkedGame() = default;
    virtual const TccPosition& LinkedGame() const = 0;
    virtual TEngineRole EngineRole() const = 0;
    virtual bool DemoOn() const = 0;
    virtual void StopDemo() = 0;
    // Whether the link is up, and how it works.
    virtual void SetLink(bool linked, TLinkMode mode) = 0;
    // The game read from the other program becomes the current game.
    virtual void NewGameFromConnect(const TccPosition& game, int bottomSide, bool sendNewGame, bool resetClocks) = 0;
    // The other program's legal move, played after the whole history.
    virtual void PlayLinkedMove(int src, int dst) = 0;
    virtual void LinkLost() = 0;
    // The other board went out of step: the journal's game is put aside.
    virtual void PutJournalAside() = 0;
};

// The link with another program on this screen as a game sees it: the
// connector, the settings, the scheme list, the arena mode's connect timer,
// and the rules of a linked game (which moves of the other program are
// played here, when the other board is taken over, which of our moves are
// clicked there). Plain C++ over the screen and timer interfaces; views read
// Settings(), Linked() and Description() when OnChanged is called.
//
// An illegal move seen on the other board raises std::runtime_error
// "Connector send invalidate move!" and nothing is played.
class TLinkSession {
public:
    // schemes: the connection database (may be null: no schemes). All four outlive the session.
    TLinkSession(ILinkedGame& game, IScreen& screen, ITimerService& timers, TSqliteDatabase* schemes);
    ~TLinkSession();
    TLinkSession(const TLinkSession&) = delete;
    TLinkSession& operator=(const TLinkSession&) = delete;

    const TLinkSettings& Settings() const { return m_Settings; }
    // All settings at once (those of the last run); indexes out of range are brought into it.
    void SetSettings(const TLinkSettings& settings);
    void SetScanIndex(int index);
    void SetDelayIndex(int index);
    void SetMoveType(int type);
    void SetArena(bool on);
    void SetAutoRefresh(bool on);
    // A new mode; a link that is up takes the other board over in it.
    void SetMode(TLinkMode mode);

    // Connects to the chosen scheme's window; side: 0 red to move, 1 black to
    // move. Returns the text to tell the user (UTF-8) when it cannot, else empty.
    std::string Connect(int side);
    void Disconnect();
    // "同步棋盘": the other board taken over as it stands (manual mode, linked).
    void SyncBoard();
    // The arena mode's timer: connects silently when no link is up.
    void ConnectTick();

    // The scheme list from the table again (after the manager), the chosen scheme kept by name.
    void ReloadSchemes();
    // "<无>" and the schemes' names, as the menu lists them.
    std::vector<std::string> SchemeEntries() const;
    // Entry 0 is none; the others as SchemeEntries lists them.
    void ChooseScheme(int entry);
    // The entry of the chosen scheme as SchemeEntries lists them, 0 for none.
    int ChosenEntry() const { return m_Chosen; }
    // The chosen scheme's name, empty for none.
    const std::string& SchemeName() const { return m_Connector.GetConfigName(); }
    // The link toolbar's caption: scheme (or "<无>"), scan rate, move delay.
    std::string Description() const;

    bool Linked() const { return m_Linked; }
    bool Automatic() const { return m_Settings.Mode == TLinkMode::Automatic; }
    // A move our side played here, clicked into the other program in automatic mode.
    void SendMove(int move);

    TConnector& Connector() { return m_Connector; }
    const TConnector& Connector() const { return m_Connector; }

    // Called after the settings, the link's state or the scheme list changed.
    std::function<void()> OnChanged;

private:
    void Disconnected();
    void SyncChanged(bool synced);
    void MoveSeen(int from, int to, int side);
    void TakeOver(bool sendNewGame, bool resetClocks);
    // The settings with one change, applied as SetSettings applies them.
    void Change(const std::function<void(TLinkSettings&)>& change);
    void Changed();

    ILinkedGame& m_Game;
    IScreen& m_Screen;
    TSqliteDatabase* m_Schemes;
    TConnector m_Connector;
    std::unique_ptr<IIntervalTimer> m_ConnectTimer;
    TLinkSettings m_Settings;
    std::vector<TConnConfig> m_Entries; // the schemes after entry 0
    int m_Chosen = 0; // the chosen entry, 0 for none
    bool m_Linked = false;
};
