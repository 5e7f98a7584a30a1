#pragma once

#include "control/CommandStates.h"

#include <string>

// How the link works, as the user set it; kept between runs.
struct TLinkSettings {
    static constexpr int ScanIntervals[] = {500, 200, 100, 50}; // 2, 5, 10, 20 scans a second
    static constexpr int Delays[] = {0, 500, 1000, 2000}; // none, 0.5 s, 1 s, 2 s
    static constexpr const char* ScanCaptions[] = {"2次/秒", "5次/秒", "10次/秒", "20次/秒"};
    static constexpr const char* DelayCaptions[] = {"无", "0.5秒", "1秒", "2秒"};

    int ScanIndex = 1; // of ScanIntervals
    int DelayIndex = 1; // of Delays
    int MoveType = 0; // 0 YT, 1 QQ, 2 BF
    std::string SchemeName; // the chosen scheme, empty for none
    bool Arena = false; // "自动打擂": connect by itself, join the arena's games
    TLinkMode Mode = TLinkMode::Automatic; // "自动模式" or "人机模式"
    bool AutoRefresh = true; // "自动刷新": a manual link follows the other board by itself

    bool operator==(const TLinkSettings&) const = default;
};
