#include "control/CommandStates.h"

#include <gtest/gtest.h>

namespace {

TControlState State(TGameMode mode, int role, int index = 0, int last = 0, bool demo = false, bool moveNow = false)
{
    TControlState s;
    s.Mode = mode;
    s.EngineRole = role;
    s.Index = index;
    s.LastIndex = last;
    s.DemoOn = demo;
    s.MoveNowEnabled = moveNow;
    return s;
}

TEST(CommandStates, WhatEachModeLetsTheUserDo)
{
    struct Case {
        TGameMode mode;
        bool clicks, aiSides, analyze, fileOpen, editPosition, makeBook;
    };
    for (const Case& c :
        {Case {gmIdle, true, true, true, true, true, true}, Case {gmThinking, false, true, false, false, false, false},
            Case {gmPondering, true, true, true, false, false, false},
            Case {gmAnalyzing, true, true, true, false, false, false},
            Case {gmDemo, false, false, false, false, false, false}}) {
        const TCommandStates s = CommandStatesFor(State(c.mode, -1));
        EXPECT_EQ(s.BoardClicks, c.clicks) << int(c.mode);
        EXPECT_EQ(s.AiRed, c.aiSides) << int(c.mode);
        EXPECT_EQ(s.AiBlack, c.aiSides) << int(c.mode);
        EXPECT_EQ(s.Analyze, c.analyze) << int(c.mode);
        EXPECT_EQ(s.FileOpen, c.fileOpen) << int(c.mode);
        EXPECT_EQ(s.EditPosition, c.editPosition) << int(c.mode) << ": 编辑局面";
        EXPECT_EQ(s.MakeBook, c.makeBook) << int(c.mode);
        EXPECT_TRUE(s.FileNew);
    }
    // The engine's side does not matter to the editor, only the mode does.
    for (int role : {0, 1, 2})
        EXPECT_TRUE(CommandStatesFor(State(gmIdle, role, 4, 4)).EditPosition) << role;
    EXPECT_FALSE(CommandStatesFor(State(gmPondering, 1, 4, 4)).EditPosition) << "not while the engine ponders";
}

TEST(CommandStates, NavigationFollowsTheRoleAndTheShownEntry)
{
    // Index 3 of 9 with no engine side: every step that stays inside the history.
    TCommandStates s = CommandStatesFor(State(gmIdle, -1, 3, 9));
    EXPECT_EQ(s.GotoCaption, "003/009");
    EXPECT_TRUE(s.Goto && s.First && s.Pre && s.Next && s.NextFive && s.Last);
    EXPECT_FALSE(s.PreFive) << "only three moves back";
    s = CommandStatesFor(State(gmAnalyzing, 2, 9, 9));
    EXPECT_TRUE(s.PreFive && s.Pre);
    EXPECT_FALSE(s.Next || s.NextFive || s.Last) << "at the end";
    // Not while the engine plays a side, demonstrates, or with one entry only.
    for (const TControlState& off :
        {State(gmIdle, 0, 3, 9), State(gmIdle, 1, 3, 9), State(gmDemo, -1, 3, 9, true), State(gmIdle, -1, 0, 0)}) {
        s = CommandStatesFor(off);
        EXPECT_FALSE(s.Goto || s.First || s.Pre || s.PreFive || s.Next || s.NextFive || s.Last)
            << off.EngineRole << " " << off.LastIndex;
    }
}

TEST(CommandStates, TakeBackDemonstrationAndMoveNow)
{
    EXPECT_TRUE(CommandStatesFor(State(gmIdle, 1, 2, 2)).Rollback);
    EXPECT_TRUE(CommandStatesFor(State(gmPondering, 1, 2, 2)).Rollback);
    EXPECT_FALSE(CommandStatesFor(State(gmIdle, 1, 1, 1)).Rollback) << "one move is no pair";
    EXPECT_FALSE(CommandStatesFor(State(gmIdle, -1, 4, 4)).Rollback) << "no engine side";
    EXPECT_FALSE(CommandStatesFor(State(gmThinking, 1, 4, 4)).Rollback);
    EXPECT_FALSE(CommandStatesFor(State(gmAnalyzing, 2, 4, 4)).Rollback);

    EXPECT_TRUE(CommandStatesFor(State(gmIdle, -1)).Demo);
    EXPECT_FALSE(CommandStatesFor(State(gmIdle, 0)).Demo);
    EXPECT_FALSE(CommandStatesFor(State(gmThinking, -1)).Demo);
    EXPECT_TRUE(CommandStatesFor(State(gmDemo, -1, 0, 0, true)).DemoPressed);

    EXPECT_TRUE(CommandStatesFor(State(gmThinking, 0, 0, 0, false, true)).MoveNow);
    EXPECT_FALSE(CommandStatesFor(State(gmThinking, 0)).MoveNow);
    const TCommandStates pressed = CommandStatesFor(State(gmIdle, 2));
    EXPECT_TRUE(pressed.AnalyzePressed);
    EXPECT_FALSE(pressed.AiRedPressed || pressed.AiBlackPressed);
}

TEST(CommandStates, ALinkTakesTheCommandsThatWouldDisturbIt)
{
    TControlState automatic = State(gmIdle, 1, 4, 4);
    automatic.Linked = true;
    automatic.LinkMode = TLinkMode::Automatic;
    TCommandStates c = CommandStatesFor(automatic);
    EXPECT_FALSE(c.BoardClicks) << "the other program's moves come by themselves";
    EXPECT_FALSE(c.AiRed || c.AiBlack || c.Analyze || c.Demo || c.FileNew || c.FileOpen || c.EditPosition);
    EXPECT_FALSE(c.Connect);
    EXPECT_TRUE(c.Disconnect);

    TControlState manual = State(gmAnalyzing, 2, 4, 4);
    manual.Linked = true;
    manual.LinkMode = TLinkMode::Manual;
    c = CommandStatesFor(manual);
    EXPECT_TRUE(c.BoardClicks && c.Analyze);
    EXPECT_FALSE(c.AiRed || c.AiBlack || c.FileNew || c.Demo);
    manual.Mode = gmIdle;
    EXPECT_TRUE(CommandStatesFor(manual).EditPosition) << "manual mode may edit the position";

    // Unlinked, the link's own commands only offer to connect.
    c = CommandStatesFor(State(gmIdle, -1));
    EXPECT_TRUE(c.Connect);
    EXPECT_FALSE(c.Disconnect);
}

} // namespace
