#include "control/CommandStates.h"

#include <cstdio>

TCommandStates CommandStatesFor(const TControlState& s)
{
    TCommandStates c;
    const bool idle = s.Mode == gmIdle, analyzing = s.Mode == gmAnalyzing;
    // While linked in automatic mode the other program's moves come by themselves;
    // in manual mode the engine only analyses.
    const bool automatic = s.Linked && s.LinkMode == TLinkMode::Automatic;
    const bool analysisAllowed = !s.Linked || s.LinkMode == TLinkMode::Manual;
    // The board takes clicks while the user may move: idle, pondering or analysing.
    c.BoardClicks = ((idle || s.Mode == gmPondering) && !automatic) || analyzing;
    c.AiRed = c.AiBlack = s.Mode != gmDemo && !s.Linked;
    c.Analyze = (idle || s.Mode == gmPondering || analyzing) && analysisAllowed;
    c.AiRedPressed = s.EngineRole == 0;
    c.AiBlackPressed = s.EngineRole == 1;
    c.AnalyzePressed = s.EngineRole == 2;
    c.MoveNow = s.MoveNowEnabled;
    c.Demo = s.EngineRole == -1 && s.Mode != gmThinking && !s.Linked;
    c.DemoPressed = s.DemoOn;
    c.FileOpen = idle && !s.Linked;
    c.EditPosition = idle && analysisAllowed;
    c.FileNew = !s.Linked;
    c.MakeBook = idle;
    c.Connect = !s.Linked;
    c.Disconnect = s.Linked;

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
