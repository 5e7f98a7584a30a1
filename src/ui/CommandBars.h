#pragma once

#include "control/CommandStates.h"
#include "ui/Actions.h"

#include <array>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QObject;
class QToolBar;

// The window's commands as actions, one per row of the action table, in its
// order: captions, pressed states, shortcuts, tooltips and pictures, and the
// exclusive groups. owner: the parent of every action.
using TActions = std::array<QAction*, actCount>;
TActions CreateActions(QObject* owner);

// The menus, toolbars and board popup menu built from the layouts.
struct TCommandBars {
    std::vector<QMenu*> Menus; // in the order of MenuLayout()
    std::vector<QToolBar*> ToolBars; // in the order of ToolBarLayout(), each on a row of its own
    QMenu* BoardMenu = nullptr;

    // The menu of that object name ("mnuConnect"), or nullptr.
    QMenu* Menu(const char* name) const;
};
// Fills the window's menu bar and toolbar rows from the layouts with the actions.
TCommandBars BuildCommandBars(QMainWindow& window, const TActions& actions);
// A menu's submenu of that title (UTF-8), or nullptr.
QMenu* FindSubmenu(const QMenu& menu, const char* title);

// The commands enabled and pressed as the game's state allows; the paste
// commands also need text on the clipboard.
void ShowCommandStates(const TActions& actions, const TCommandStates& states, bool clipboardHasText);
