#pragma once

#include <string>

// How the engine is started (section "engine" of the settings file): the
// program beside the front end, its priority, the traffic log, its dialect,
// options sent before the first search, and whether posted board presses count.
struct TEngineSettings {
    std::string EngineFileName = "vantor";
    int EnginePriority = 64; // 1 idle, 2 below normal, 3 normal, anything else idle
    bool DebugLog = false;
    std::string EngineProtocol = "vantor";
    std::string EngineOptions; // "NAME=VALUE;NAME=VALUE"
    bool AllowMoveGear = false;
};
