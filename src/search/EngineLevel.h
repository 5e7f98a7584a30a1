#pragma once

#include <cstdint>
#include <string>

// How long the engine may search for its own move.
struct TEngineLevel {
    std::string Description; // rebuilt by GetDescription (UTF-8)
    uint8_t LevelType = 0; // 0 fixed depth, 1 fixed time per move, 2 game time, 3 undefined
    unsigned int Depth = 8; // plies per move (type 0)
    int SecPerMove = 3; // seconds per move (type 1)
    int MinPerGame = 12; // game clock at the start (type 2)
    int Increment = 1; // seconds added after each move
    int OperationTime = 0; // seconds deducted per move and from the times told to the engine
    int TimeOut = 0; // seconds before the engine is made to move; 0 no limit
    int Byoyomi = 60; // seconds per move once the game clock is used up
    int ByoyomiThreshold = 0; // ms; Byoyomi * 6000, set with SetByoyomi

    // Sets the byoyomi and its threshold (six times the byoyomi in ms).
    void SetByoyomi(int seconds)
    {
        Byoyomi = seconds;
        ByoyomiThreshold = seconds * 6000;
    }

    // The one-line description of the level (from the string table).
    const std::string& GetDescription();

    // The go command for the next search. remaining: the time left (ms) to the
    // side to move in the game (the user's side while pondering); redLeft and
    // blackLeft: both clocks' remaining times.
    std::string BuildGoCommand(bool ponder, int remaining, int redLeft, int blackLeft) const;
};
