#include "control/CommandStates.h"

#include <cstdio>

TCommandStates CommandStatesFor(const TControlState& s)
{
    TCommandStates c;
    const bool idle = s.Mode == gmIdle, analyzing = s.Mode == gmAnalyzing;
    // The board takes clicks while the user may move: idle, pondering or analysing.
    c.BoardClicks = idle || s.Mode == gmPondering || analyzing;
    c.AiRed = c.AiBlack = s.Mode != gmDemo;
    c.Analyze = c.BoardClicks;
    c.AiRedPressed = s.EngineRole == 0;
    c.AiBlackPressed = s.EngineRole == 1;
    c.AnalyzePressed = s.EngineRole == 2;
    c.MoveNow = s.MoveNowEnabled;
    c.Demo = s.EngineRole == -1 && s.Mode != gmThinking;
    c.DemoPressed = s.DemoOn;
    c.FileOpen = c.EditPosition = idle;
    c.FileNew = true;

    // Moving through the history: not while the engine plays a side or demonstrates.
    char caption[32];
    std::snprintf(caption, sizeof caption, "%03d/%03d", s.Index, s.LastIndex);
    c.GotoCaption = caption;
    const bool navigate = s.EngineRole != 0 && s.EngineRole != 1 && s.LastIndex != 0 && !s.DemoOn;
    c.Goto = navigate;
    c.First = c.Pre = navigate && s.Index != 0;
    c.PreFive = navigate && s.Index >= 5;
    c.Next = c.Last = navigate && s.Index < s.LastIndex;
    c.NextFive = navigate && s.LastIndex - s.Index >= 5;

    // Taking back a move pair: against the engine, while it does not search for its own move.
    c.Rollback = s.EngineRole != -1 && s.Mode != gmThinking && !analyzing && s.Mode != gmDemo && s.Index > 1;
    return c;
}
