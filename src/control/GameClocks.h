#pragma once

#include "search/EngineLevel.h"

#include <cstdint>
#include <string>

// Both sides' clocks: time used in the game, time remaining, time used on the
// current move (ms). Times may run below zero; nothing follows from that.
struct TGameClocks {
    enum TDisplayType { dtUsedTime, dtLeftTime };

    int32_t BlackRemaining = 0, BlackUsed = 0, BlackMove = 0;
    int32_t RedRemaining = 0, RedUsed = 0, RedMove = 0;
    TDisplayType DisplayType = dtUsedTime;

    void Reset();
    // Adds elapsed ms to the side (0 red, 1 black): move and used time up, remaining down.
    void Charge(int side, int32_t elapsed);
    // After a move of the side, for a game-time level: the increment less the
    // operation time, then the byoyomi floor.
    void TimeControl(const TEngineLevel& level, int side);
    // A new game or level: all zero; fixed levels show used time, game time
    // shows remaining time starting from the minutes per game.
    void ResetForLevel(const TEngineLevel& level);
    // New remaining times; -1 leaves a side as it is.
    void Adjust(int32_t red, int32_t black);

    int32_t& Remaining(int side) { return side == 0 ? RedRemaining : BlackRemaining; }
    int32_t& MoveTime(int side) { return side == 0 ? RedMove : BlackMove; }
};

// "%H:%M:%S"-style text of a time in ms: %H hours, %M minutes, %S seconds,
// %N milliseconds (three digits), %% a percent sign; two digits each,
// truncated towards zero (so negative times give negative fields).
std::string TimeText(int32_t ms, const char* format = "%H:%M:%S");
