#pragma once

#include "connector/Connector.h"
#include "control/GameController.h"
#include "ui/Actions.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class IPrompt;
class QAction;
class QMenu;
class TSqliteDatabase;

// The main window's side of the link with another program: connecting and
// disconnecting, the scheme list, the scan rate, move delay and move type,
// the automatic and manual ways of playing a linked game, the arena mode's
// connect timer, and the hand-over of moves between the connector and the
// game controller.
class TLinkControl : public QObject {
public:
    // What the link needs of the window around it.
    struct THooks {
        std::function<QAction*(TActionId)> Action;
        std::function<void(const QString&)> SetStatus; // status panel 1
        std::function<void()> PutJournalAside; // the game journal archived
        std::function<void()> ManageSchemes; // the scheme manager, modal
    };

    // schemes: the connection database (may be null: no schemes).
    TLinkControl(TGameController& controller, IPrompt* prompt, IScreen& screen, ITimerService& timers,
        TSqliteDatabase* schemes, THooks hooks, QMenu* schemeMenu, QAction* description, QObject* parent = nullptr);

    // The settings of the last run: the three group indexes, the scheme's
    // name and the arena mode; each presses its button.
    void Restore(int scanIndex, int delayIndex, int moveType, const QString& schemeName, bool arena);
    int ScanIndex() const;
    int DelayIndex() const;
    int MoveTypeIndex() const;
    QString SchemeName() const { return QString::fromStdString(m_Connector.GetConfigName()); }
    bool Arena() const;

    // Commands
    // side: 0 red to move, 1 black to move, -1 the connect timer (silent).
    void ConnectToWindow(int side);
    void Disconnect();
    void SyncBoard();
    void ModeChanged();
    void AutoRefreshClicked();
    void ArenaToggled(bool on);
    void ScanChosen(TActionId id);
    void DelayChosen(TActionId id);
    void MoveTypeChosen(TActionId id);
    void ManageSchemes();
    // The menu "连线(&C)" opens.
    void MenuOpening();

    // The caption of the description button.
    void UpdateConnDesc();
    // The scheme list from the table, and the named scheme chosen.
    void LoadConfigList(const QString& name);
    // The entries of "方案选择" (entry 0 "<无>" first).
    QStringList SchemeEntries() const;
    void ChooseScheme(int entry);

    bool Linked() const { return m_Linked; }
    bool Automatic() const;
    TConnector& Connector() { return m_Connector; }
    void ConnectTick();

private:
    void Disconnected();
    void SyncChanged(bool synced);
    void MoveSeen(int from, int to, int side);
    QAction* Action(TActionId id) const { return m_Hooks.Action(id); }
    TLinkMode Mode() const;

    TGameController& m_Controller;
    IPrompt* m_Prompt;
    IScreen& m_Screen;
    TSqliteDatabase* m_Schemes;
    THooks m_Hooks;
    QMenu* m_SchemeMenu;
    QAction* m_Description;
    TConnector m_Connector;
    QTimer m_ConnectTimer;
    std::vector<TConnConfig> m_Entries; // the schemes of entries 1 on
    bool m_Linked = false;
};
