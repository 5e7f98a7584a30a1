#pragma once

#include "control/CommandStates.h"
#include "ui/CommandBars.h"

#include <QObject>

#include <functional>

class IPrompt;
class IScreen;
class ITimerService;
class QActionGroup;
class QMenu;
class QToolBar;
class QWidget;
class TGameController;
class TLinkSession;
class TSqliteDatabase;

// The link with another program as the window shows it: its buttons mirror
// the link session's settings and state, its commands go to the session.
// It builds its own entries: "连接" with the two ways of connecting at the
// head of the link toolbar, the description of the scheme, scan rate and
// move delay before "自动打擂", and "方案选择" in the link menu, filled from
// the scheme list when the menu opens. Without a session (no SetUpLink) its
// commands do nothing.
class TLinkView : public QObject {
public:
    // linkMenu: the "连线" menu; linkBar: the link toolbar; owner: the
    // parent of the scheme manager. All outlive the view.
    TLinkView(const TActions& actions, IPrompt& prompt, QMenu& linkMenu, QToolBar& linkBar, QWidget* owner);

    // The controller's link session, set up on this screen; schemes: the
    // connection database (may be null).
    void Bind(TGameController& controller, IScreen& screen, ITimerService& timers, TSqliteDatabase* schemes);
    TLinkSession* Session() const;

    // Commands
    void Connect(int side);
    void Disconnect();
    void SetMode(TLinkMode mode);
    void SetAutoRefresh(bool on);
    void SyncBoard();
    void SetArena(bool on);
    void SetScanIndex(int index);
    void SetDelayIndex(int index);
    void SetMoveType(int type);
    // "方案管理": the scheme manager, modal; the list is read again after it,
    // and a scheme stored there becomes the chosen one.
    void ManageSchemes();

    // The link's commands as the game's state allows them.
    void ShowCommands(const TCommandStates& commands);
    // The buttons and the description as the session has them.
    void ShowSession();

    QAction* ConnectButton() const { return m_ConnectButton; }
    QAction* Description() const { return m_Description; }
    QMenu* SchemeMenu() const { return m_SchemeMenu; }

private:
    QAction* Action(TActionId id) const { return m_Actions[static_cast<size_t>(id)]; }
    // Runs a command on the session; what it raises goes to the error box.
    void WithSession(const std::function<void(TLinkSession&)>& command);
    void FillSchemeMenu();
    void MenuOpening();

    TActions m_Actions;
    IPrompt& m_Prompt;
    QWidget* m_Owner;
    QMenu* m_ConnectMenu; // the link menu's "连接"
    QMenu* m_SchemeMenu;
    QActionGroup* m_SchemeGroup = nullptr; // of the scheme menu's entries
    QAction* m_ConnectButton;
    QAction* m_Description;
    TGameController* m_Controller = nullptr;
    // What the scheme manager needs.
    IScreen* m_Screen = nullptr;
    ITimerService* m_Timers = nullptr;
    TSqliteDatabase* m_Schemes = nullptr;
};
