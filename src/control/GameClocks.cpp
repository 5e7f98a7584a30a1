#include "control/GameClocks.h"

#include <cstdio>

void TGameClocks::Reset()
{
    BlackRemaining = BlackUsed = BlackMove = 0;
    RedRemaining = RedUsed = RedMove = 0;
}

void TGameClocks::Charge(int side, int32_t elapsed)
{
    if (side == 0) {
        RedMove += elapsed;
        RedUsed += elapsed;
        RedRemaining -= elapsed;
    } else {
        BlackMove += elapsed;
        BlackUsed += elapsed;
        BlackRemaining -= elapsed;
    }
}

void TGameClocks::TimeControl(const TEngineLevel& level, int side)
{
    if (level.LevelType != 2)
        return;
    int32_t& remaining = Remaining(side);
    remaining += (level.Increment - level.OperationTime) * 1000;
    if (level.Byoyomi != 0 && remaining < (level.Byoyomi - level.OperationTime) * 1000)
        remaining = level.Byoyomi * 1000;
}

void TGameClocks::ResetForLevel(const TEngineLevel& level)
{
    Reset();
    if (level.LevelType == 0 || level.LevelType == 1) {
        DisplayType = dtUsedTime;
    } else if (level.LevelType == 2) {
        DisplayType = dtLeftTime;
        RedRemaining = BlackRemaining = level.MinPerGame * 60000;
    }
}

void TGameClocks::Adjust(int32_t red, int32_t black)
{
    if (red != -1)
        RedRemaining = red;
    if (black != -1)
        BlackRemaining = black;
}

std::string TimeText(int32_t t, const char* format)
{
    const int32_t h = t / 3600000, m = t / 60000 - h * 60, s = t / 1000 - (t / 60000) * 60, n = t - (t / 1000) * 1000;
    std::string out;
    char field[16];
    for (const char* p = format; *p; ++p) {
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case 'H':
            std::snprintf(field, sizeof field, "%02d", h);
            break;
        case 'M':
            std::snprintf(field, sizeof field, "%02d", m);
            break;
        case 'S':
            std::snprintf(field, sizeof field, "%02d", s);
            break;
        case 'N':
            std::snprintf(field, sizeof field, "%03d", n);
            break;
        case '%':
            std::snprintf(field, sizeof field, "%%");
            break;
        default:
            std::snprintf(field, sizeof field, "%%%c", *p);
            break;
        }
        out += field;
    }
    return out;
}
