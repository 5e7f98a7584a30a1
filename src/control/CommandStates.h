#pragma once

#include <cstdint>
#include <string>

enum TGameMode : uint8_t { gmIdle = 0, gmThinking = 1, gmPondering = 2, gmAnalyzing = 3, gmDemo = 4 };

// How a link with another program works: the engine plays the user's seat
// there ("自动模式"), or only analyses the game seen there ("人机模式").
enum class TLinkMode : uint8_t { None, Automatic, Manual };

// Which commands the views offer.
struct TCommandStates {
    bool BoardClicks = true;
    bool AiRed = true, AiBlack = true, Analyze = true; // enabled
    bool AiRedPressed = false, AiBlackPressed = false, AnalyzePressed = false;
    bool MoveNow = false;
    bool Demo = true, DemoPressed = false;
    bool FileOpen = true, EditPosition = true, FileNew = true;
    bool MakeBook = true; // "制作开局库": in the idle mode only
    bool First = false, PreFive = false, Pre = false, Goto = false, Next = false, NextFive = false, Last = false;
    bool Rollback = false;
    bool Connect = true, Disconnect = false; // the link commands
    std::string GotoCaption = "000/000";

    bool operator==(const TCommandStates&) const = default;
};

// Everything the commands depend on.
struct TControlState {
    TGameMode Mode = gmIdle;
    int EngineRole = -1; // -1 none, 0 red, 1 black, 2 analysis
    bool DemoOn = false;
    bool MoveNowEnabled = false;
    int Index = 0; // the shown history entry
    int LastIndex = 0; // the last history entry
    bool Linked = false;
    TLinkMode LinkMode = TLinkMode::None;
};

// The commands a state allows: the one place that decides them.
TCommandStates CommandStatesFor(const TControlState& state);
