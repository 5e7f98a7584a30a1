#pragma once

#include <array>
#include <vector>

// The commands of the main window, named as its menus' actions.
enum TActionId : int {
    // File and clipboard
    actFileNew,
    actFileOpen,
    actFileSave,
    actFileSaveAs,
    actEditQipuInfo,
    actMakeBook,
    actCopyPosition,
    actPastePosition,
    actCopyGameList,
    actPasteGameList,
    actExit,
    // Game and record
    actRollback,
    actFirstMove,
    actPreFiveMove,
    actPreMove,
    actGotoMove,
    actNextMove,
    actNextFiveMove,
    actLastMove,
    actDemo,
    actReverseBoard,
    actViewTimer,
    // Engine
    actAiRed,
    actAiBlack,
    actAnalyzeMode,
    actAiStop,
    actPonder,
    actOwnBook,
    actEngineLevel,
    actAbout,
    actCount
};

// In a layout: a separator between two groups of actions.
constexpr TActionId actSeparator = actCount;

// How an action looks: its caption (UTF-8), whether it stays pressed, its
// shortcut (a Qt key code, 0 for none) and its tooltip (nullptr: the caption).
struct TActionInfo {
    TActionId Id;
    const char* Caption;
    bool Checkable;
    int Shortcut;
    const char* ToolTip;
};

// One row per action, in the order of TActionId.
const std::array<TActionInfo, actCount>& ActionTable();

// A menu or a toolbar: its title and its actions in order.
struct TActionLayout {
    const char* Title;
    std::vector<TActionId> Ids;
};

// The menu bar's menus, the toolbars, and the board's popup menu.
const std::vector<TActionLayout>& MenuLayout();
const std::vector<TActionLayout>& ToolBarLayout();
const std::vector<TActionId>& BoardMenuLayout();
