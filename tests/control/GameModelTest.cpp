#include "control/GameModel.h"
#include "TestPositions.h"

#include <gtest/gtest.h>

namespace {

int Sq(const char* text)
{
    return SrcOf(MoveOf(std::string(text) + "a0"));
}

TEST(GameModel, ClicksPickASourceAndCompleteALegalMove)
{
    TGameModel m;
    // An empty square, an enemy piece: nothing is picked.
    EXPECT_EQ(m.Click(Sq("e4"), false), TGameModel::ckNothing);
    EXPECT_EQ(m.Click(Sq("h9"), false), TGameModel::ckNothing);
    EXPECT_EQ(m.Click(0x00, false), TGameModel::ckNothing) << "off the board";
    EXPECT_EQ(m.SelectedFrom, 0);
    EXPECT_EQ(m.Click(Sq("h2"), false), TGameModel::ckSelected);
    EXPECT_EQ(m.BoardFrom, Sq("h2"));
    EXPECT_EQ(m.BoardTo, 0);
    // Another own piece takes over; the same square again and an illegal target change nothing.
    EXPECT_EQ(m.Click(Sq("b2"), false), TGameModel::ckSelected);
    EXPECT_EQ(m.Click(Sq("b2"), false), TGameModel::ckNothing);
    EXPECT_EQ(m.Click(Sq("c4"), false), TGameModel::ckNothing);
    EXPECT_EQ(m.SelectedFrom, Sq("b2"));
    // With Ctrl a legal move is only marked.
    EXPECT_EQ(m.Click(Sq("e2"), true), TGameModel::ckShownOnly);
    EXPECT_EQ(m.SelectedTo, 0);
    EXPECT_EQ(m.Game.LastIndex(), 0);
    EXPECT_EQ(m.Click(Sq("e2"), false), TGameModel::ckMove);
    EXPECT_EQ(m.SelectedFrom, Sq("b2"));
    EXPECT_EQ(m.SelectedTo, Sq("e2"));
    EXPECT_EQ(m.Game.LastIndex(), 0) << "the caller plays the move";
}

TEST(GameModel, PlayGoToAndTakeBack)
{
    TGameModel m;
    for (const char* move : {"h2e2", "h9g7", "h0g2", "i9h9"}) {
        const int code = MoveOf(move);
        EXPECT_FALSE(m.Play(SrcOf(code), DstOf(code)));
    }
    EXPECT_EQ(m.Game.m_Side, 0);
    EXPECT_EQ(m.BoardTo, Sq("h9"));
    EXPECT_FALSE(m.GoTo(5));
    EXPECT_FALSE(m.GoTo(-1));
    ASSERT_TRUE(m.GoTo(1));
    EXPECT_EQ(m.Game.m_Side, 1);
    EXPECT_EQ(m.BoardFrom, Sq("h2"));
    EXPECT_EQ(m.Game.LastIndex(), 4) << "going back keeps the later moves";
    // A move played there drops them.
    EXPECT_TRUE(m.Play(SrcOf(MoveOf("b9c7")), DstOf(MoveOf("b9c7"))));
    EXPECT_EQ(m.Game.LastIndex(), 2);
    // Taking back removes the shown pair.
    ASSERT_TRUE(m.TakeBack());
    EXPECT_EQ(m.Game.LastIndex(), 0);
    EXPECT_EQ(m.Game.GetFen(), TccPosition::StartFen);
    EXPECT_FALSE(m.TakeBack());
}

TEST(GameModel, NewGameAndLoadedGame)
{
    TGameModel m;
    m.Click(Sq("h2"), false);
    m.Game.Red = "someone";
    m.NewGame("4k4/9/9/9/9/9/9/9/9/4K4 b");
    EXPECT_EQ(m.SelectedFrom, 0);
    EXPECT_EQ(m.Game.Red, "");
    EXPECT_EQ(m.Game.m_Side, 1);
    TccPosition game = PlayMoves(TccPosition::StartFen, {"h2e2", "h9g7"});
    game.Index = 1;
    m.Load(game);
    EXPECT_EQ(m.Game.m_Side, 1) << "shown at its index";
    EXPECT_EQ(m.BoardTo, Sq("e2"));
}

} // namespace
