#include "control/CommandStates.h"

#include <gtest/gtest.h>

namespace {

constexpr TEngineRole None = TEngineRole::None, Red = TEngineRole::Red, Black = TEngineRole::Black,
                      Analysis = TEngineRole::Analysis;

TControlState State(
    TGameMode mode, TEngineRole role, int index = 0, int last = 0, bool demo = false, bool moveNow = false)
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
    for (const Case& c : {Case {TGameMode::Idle, true, true, true, true, true, true},
             Case {TGameMode::Thinking, false, true, false, false, false, false},
             Case {TGameMode::Pondering, true, true, true, false, false, false},
             Case {TGameMode::Analyzing, true, true, true, false, false, false},
             Case {TGameMode::Demo, false, false, false, false, false, false}}) {
        const TCommandStates s = CommandStatesFor(State(c.mode, None));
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
    for (TEngineRole role : {Red, Black, Analysis})
        EXPECT_TRUE(CommandStatesFor(State(TGameMode::Idle, role, 4, 4)).EditPosition) << int(role);
    EXPECT_FALSE(CommandStatesFor(State(TGameMode::Pondering, Black, 4, 4)).EditPosition)
        << "not while the engine ponders";
}

TEST(CommandStates, NavigationFollowsTheRoleAndTheShownEntry)
{
    // Index 3 of 9 with no engine side: every step that stays inside the history.
    TCommandStates s = CommandStatesFor(State(TGameMode::Idle, None, 3, 9));
    EXPECT_EQ(s.GotoCaption, "003/009");
    EXPECT_TRUE(s.Goto && s.First && s.Pre && s.Next && s.NextFive && s.Last);
    EXPECT_FALSE(s.PreFive) << "only three moves back";
    s = CommandStatesFor(State(TGameMode::Analyzing, Analysis, 9, 9));
    EXPECT_TRUE(s.PreFive && s.Pre);
    EXPECT_FALSE(s.Next || s.NextFive || s.Last) << "at the end";
    // Not while the engine plays a side, demonstrates, or with one entry only.
    for (const TControlState& off : {State(TGameMode::Idle, Red, 3, 9), State(TGameMode::Idle, Black, 3, 9),
             State(TGameMode::Demo, None, 3, 9, true), State(TGameMode::Idle, None, 0, 0)}) {
        s = CommandStatesFor(off);
        EXPECT_FALSE(s.Goto || s.First || s.Pre || s.PreFive || s.Next || s.NextFive || s.Last)
            << int(off.EngineRole) << " " << off.LastIndex;
    }
}

TEST(CommandStates, TheRecordIsEditedWhenNoEngineSideAndNoLinkHoldIt)
{
    TControlState s = State(TGameMode::Analyzing, Analysis, 2, 5);
    s.InVariation = true;
    s.LineIsMain = false;
    s.HasFollowing = true;
    TCommandStates c = CommandStatesFor(s);
    EXPECT_TRUE(c.EditRecord && c.PromoteLine && c.DeleteVariation && c.DeleteAfter);
    // Each command needs its own reason.
    s.InVariation = false;
    s.LineIsMain = true;
    s.HasFollowing = false;
    c = CommandStatesFor(s);
    EXPECT_TRUE(c.EditRecord);
    EXPECT_FALSE(c.PromoteLine || c.DeleteVariation || c.DeleteAfter);
    // Not while the engine plays a side, demonstrates, or a link holds the game.
    TControlState red = State(TGameMode::Idle, Red, 2, 5), demo = State(TGameMode::Demo, None, 2, 5, true),
                  linked = State(TGameMode::Idle, None, 2, 5);
    linked.Linked = true;
    linked.LinkMode = TLinkMode::Manual;
    for (TControlState off : {red, demo, linked}) {
        off.InVariation = true;
        off.LineIsMain = false;
        off.HasFollowing = true;
        c = CommandStatesFor(off);
        EXPECT_FALSE(c.EditRecord || c.PromoteLine || c.DeleteVariation || c.DeleteAfter) << int(off.EngineRole);
    }
}

TEST(CommandStates, TakeBackDemonstrationAndMoveNow)
{
    EXPECT_TRUE(CommandStatesFor(State(TGameMode::Idle, Black, 2, 2)).Rollback);
    EXPECT_TRUE(CommandStatesFor(State(TGameMode::Pondering, Black, 2, 2)).Rollback);
    EXPECT_FALSE(CommandStatesFor(State(TGameMode::Idle, Black, 1, 1)).Rollback) << "one move is no pair";
    EXPECT_FALSE(CommandStatesFor(State(TGameMode::Idle, None, 4, 4)).Rollback) << "no engine side";
    EXPECT_FALSE(CommandStatesFor(State(TGameMode::Thinking, Black, 4, 4)).Rollback);
    EXPECT_FALSE(CommandStatesFor(State(TGameMode::Analyzing, Analysis, 4, 4)).Rollback);

    EXPECT_TRUE(CommandStatesFor(State(TGameMode::Idle, None)).Demo);
    EXPECT_FALSE(CommandStatesFor(State(TGameMode::Idle, Red)).Demo);
    EXPECT_FALSE(CommandStatesFor(State(TGameMode::Thinking, None)).Demo);
    EXPECT_TRUE(CommandStatesFor(State(TGameMode::Demo, None, 0, 0, true)).DemoPressed);

    EXPECT_TRUE(CommandStatesFor(State(TGameMode::Thinking, Red, 0, 0, false, true)).MoveNow);
    EXPECT_FALSE(CommandStatesFor(State(TGameMode::Thinking, Red)).MoveNow);
    const TCommandStates pressed = CommandStatesFor(State(TGameMode::Idle, Analysis));
    EXPECT_TRUE(pressed.AnalyzePressed);
    EXPECT_FALSE(pressed.AiRedPressed || pressed.AiBlackPressed);
}

TEST(CommandStates, ALinkTakesTheCommandsThatWouldDisturbIt)
{
    TControlState automatic = State(TGameMode::Idle, Black, 4, 4);
    automatic.Linked = true;
    automatic.LinkMode = TLinkMode::Automatic;
    TCommandStates c = CommandStatesFor(automatic);
    EXPECT_FALSE(c.BoardClicks) << "the other program's moves come by themselves";
    EXPECT_FALSE(c.AiRed || c.AiBlack || c.Analyze || c.Demo || c.FileNew || c.FileOpen || c.EditPosition);
    EXPECT_FALSE(c.Connect);
    EXPECT_TRUE(c.Disconnect);

    TControlState manual = State(TGameMode::Analyzing, Analysis, 4, 4);
    manual.Linked = true;
    manual.LinkMode = TLinkMode::Manual;
    c = CommandStatesFor(manual);
    EXPECT_TRUE(c.BoardClicks && c.Analyze);
    EXPECT_FALSE(c.AiRed || c.AiBlack || c.FileNew || c.Demo);
    manual.Mode = TGameMode::Idle;
    EXPECT_TRUE(CommandStatesFor(manual).EditPosition) << "manual mode may edit the position";

    // Unlinked, the link's own commands only offer to connect.
    c = CommandStatesFor(State(TGameMode::Idle, None));
    EXPECT_TRUE(c.Connect);
    EXPECT_FALSE(c.Disconnect);
}

TEST(CommandStates, TakeBackAndSyncFollowTheLink)
{
    // Taking back is for a game against the engine here: a linked board over
    // there would keep the moves and the link would go on out of step.
    struct Case {
        bool linked;
        TLinkMode mode;
        bool rollback, sync;
    };
    for (const Case& k : {Case {false, TLinkMode::None, true, false}, Case {false, TLinkMode::Manual, true, false},
             Case {false, TLinkMode::Automatic, true, false}, Case {true, TLinkMode::Automatic, false, false},
             Case {true, TLinkMode::Manual, false, true}}) {
        TControlState s = State(TGameMode::Idle, Black, 13, 13);
        s.Linked = k.linked;
        s.LinkMode = k.mode;
        const TCommandStates c = CommandStatesFor(s);
        EXPECT_EQ(c.Rollback, k.rollback) << k.linked << " " << int(k.mode);
        EXPECT_EQ(c.SyncBoard, k.sync) << k.linked << " " << int(k.mode)
                                       << ": 同步棋盘 only for a manual link that is up";
    }
}

} // namespace
