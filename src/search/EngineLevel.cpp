/*
 * Turns a time control into a description for the user and into the go command for the engine,
 * both chosen by LevelType.
 */
#include "search/EngineLevel.h"

#include "rules/StringTable.h"

#include <algorithm>
#include <cstdio>

// Rebuilds the Description member and returns a reference to it, so the next call changes the text
// a caller still refers to. The table's strings serve as printf formats: their placeholders must
// match the arguments here in type and order.
const std::string& TEngineLevel::GetDescription()
{
    char text[512];
    switch (LevelType) {
    case 0:
        std::snprintf(text, sizeof text, LoadStr(5000), static_cast<int>(Depth), TimeOut);
        break;
    case 1:
        std::snprintf(text, sizeof text, LoadStr(5001), SecPerMove, TimeOut);
        break;
    case 2:
        std::snprintf(text, sizeof text, LoadStr(5002), MinPerGame, Increment, OperationTime, TimeOut, Byoyomi);
        break;
    default:
        std::snprintf(text, sizeof text, "%s", LoadStr(5003));
    }
    Description = text;
    return Description;
}

std::string TEngineLevel::BuildGoCommand(bool ponder, int remaining, int redLeft, int blackLeft) const
{
    std::string command = ponder ? "go ponder " : "go ";
    char limit[160] = "";
    switch (LevelType) {
    case 0:
        std::snprintf(limit, sizeof limit, "depth %d", static_cast<int>(Depth));
        break;
    case 1:
        std::snprintf(limit, sizeof limit, "movetime %d", SecPerMove * 1000);
        break;
    case 2: {
        // Increments go out in whole seconds: the larger of increment and byoyomi.
        const int inc = std::max(Increment, Byoyomi);
        // With a threshold of 360000, 400000 ms left sends both clocks, while exactly 360000 sends
        // movetime. A byoyomi of 60 and an operation time of 2 give movetime 58000.
        if (remaining > ByoyomiThreshold)
            std::snprintf(limit, sizeof limit, "wtime %d winc %d btime %d binc %d", redLeft - OperationTime * 1000, inc,
                blackLeft - OperationTime * 1000, inc);
        else
            std::snprintf(limit, sizeof limit, "movetime %d", (Byoyomi - OperationTime) * 1000);
        break;
    }
    default:
        break;
    }
    return command + limit;
}
