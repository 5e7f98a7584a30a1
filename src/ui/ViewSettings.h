#pragma once

#include "board/ccBoard.h"
#include "ui/CommandBars.h"

#include <QObject>

#include <vector>

class QDockWidget;
class QMainWindow;
class QToolBar;
class TGameController;
class TPvReplayPanel;
class TBoardPanel;

// How the window looks, as the "查看" menu sets it and the next run finds it.
struct TViewState {
    TBoardSize BoardSize = bsSmall;
    int Look = 0; // a TLook
    int Background = 0; // 0 to 3
    bool AlwaysOnTop = false;
    bool PlaySound = false;
    bool Reversed = false; // black at the bottom

    bool operator==(const TViewState&) const = default;
};

// The view of the window over one TViewState: the board's size and side,
// the look, the background, staying on top, the move sound; the view buttons
// that follow the docks and toolbars; the toolbars' captions as the width
// allows. Each setter presses its button; the state is read back from State().
class TViewSettings : public QObject {
public:
    // The panels the view shows; everything outlives the settings.
    struct TParts {
        QMainWindow* Window;
        TBoardPanel* Board;
        TPvReplayPanel* Replay;
        QDockWidget* Lines; // the search lines: below the board, they take the room a smaller board leaves
        const std::vector<QToolBar*>* ToolBars;
    };
    TViewSettings(const TParts& parts, const TActions& actions, TGameController& controller);

    const TViewState& State() const { return m_State; }
    // Every field at once: the board size first, as the layout depends on it.
    void Apply(const TViewState& state);
    void SetBoardSize(TBoardSize size);
    void SetLook(int look);
    void SetBackground(int index);
    void SetAlwaysOnTop(bool on);
    void SetPlaySound(bool on);
    void SetReversed(bool reversed);

    // Each view button follows its panel or toolbar, closed by the user too.
    // views: the button and its dock or toolbar.
    void BindViewButtons(const std::vector<std::pair<TActionId, QWidget*>>& views);
    // Toolbar buttons with their captions beside the pictures where the
    // window is wide enough, else the pictures only; the move counter of
    // "到某一步" keeps its caption either way.
    void FitToolBars();

private:
    QAction* Action(TActionId id) const { return m_Actions[static_cast<size_t>(id)]; }

    TParts m_Parts;
    TActions m_Actions;
    TGameController& m_Controller;
    TViewState m_State;
    std::vector<int> m_ToolBarTextWidths; // each toolbar's width with captions, as last seen
};
