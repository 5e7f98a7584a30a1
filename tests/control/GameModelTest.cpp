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

// The moves of the tree's main line, and of the line shown, as coordinates.
std::vector<std::string> LineMoves(const TGameTree& tree, const std::vector<TGameTree::TNode>& line)
{
    std::vector<std::string> moves;
    for (size_t i = 1; i < line.size(); ++i)
        moves.push_back(TccPosition::MoveToIccs(tree.Move(line[i])));
    return moves;
}

void PlayText(TGameModel& m, const char* move, bool branch)
{
    const int code = MoveOf(move);
    m.Play(SrcOf(code), DstOf(code), branch);
}

TEST(GameModel, TheRecordFollowsEveryChangeOfTheHistory)
{
    TGameModel m;
    for (const char* move : {"h2e2", "h9g7", "h0g2", "i9h9"})
        PlayText(m, move, false);
    EXPECT_EQ(LineMoves(m.Tree, m.Tree.MainLine()), Moves(m.Game));
    EXPECT_EQ(m.Tree.Line(), m.Tree.MainLine());

    // Played from an earlier point without branching: the game is cut, as ever.
    m.GoTo(1);
    PlayText(m, "b9c7", false);
    EXPECT_EQ(Moves(m.Game), (std::vector<std::string> {"h2e2", "b9c7"}));
    EXPECT_EQ(LineMoves(m.Tree, m.Tree.MainLine()), Moves(m.Game));
    EXPECT_EQ(m.Tree.NodeCount(), 3u);

    // Branching keeps the game: a new move is a variation, a recorded one is followed.
    PlayText(m, "h0g2", false);
    PlayText(m, "a9a8", false);
    m.GoTo(1);
    PlayText(m, "h9g7", true);
    EXPECT_EQ(Moves(m.Game), (std::vector<std::string> {"h2e2", "h9g7"}));
    EXPECT_EQ(m.Game.Index, 2);
    EXPECT_EQ(LineMoves(m.Tree, m.Tree.MainLine()), (std::vector<std::string> {"h2e2", "b9c7", "h0g2", "a9a8"}));
    m.GoTo(1);
    PlayText(m, "b9c7", true);
    EXPECT_EQ(Moves(m.Game), (std::vector<std::string> {"h2e2", "b9c7", "h0g2", "a9a8"})) << "the line goes on";
    EXPECT_EQ(m.Game.Index, 2);
    EXPECT_EQ(m.Tree.ChildCount(m.Tree.Line()[1]), 2);

    // Taking back drops the two moves and what followed them from the record.
    m.GoTo(4);
    EXPECT_TRUE(m.TakeBack());
    EXPECT_EQ(LineMoves(m.Tree, m.Tree.MainLine()), (std::vector<std::string> {"h2e2", "b9c7"}));
    EXPECT_EQ(m.Tree.Line().size(), static_cast<size_t>(m.Game.LastIndex()) + 1);
    EXPECT_EQ(m.Tree.ChildCount(m.Tree.Line()[1]), 2) << "the variation beside them stays";
}

TEST(GameModel, VariationsAreFollowedPromotedAndDeleted)
{
    TGameModel m;
    for (const char* move : {"h2e2", "h9g7", "h0g2"})
        PlayText(m, move, false);
    m.GoTo(1);
    PlayText(m, "b9c7", true); // a variation of black's first move
    PlayText(m, "b0c2", true);
    m.GoTo(0);
    PlayText(m, "c3c4", true); // a variation of red's first move
    const TGameTree::TNode pawn = m.Tree.Line()[1];
    EXPECT_EQ(m.DeleteAfter(), false) << "nothing follows it";

    // Following the black variation shows its line.
    m.Follow(m.Tree.Children(m.Tree.MainLine()[1])[1]);
    EXPECT_EQ(Moves(m.Game), (std::vector<std::string> {"h2e2", "b9c7", "b0c2"}));
    EXPECT_EQ(m.Game.Index, 2);
    EXPECT_EQ(m.Game.GetFen(), m.Game.GetFenAt(2));
    EXPECT_EQ(m.BoardTo, Sq("c7"));

    // A comment goes with the shown move.
    m.SetComment("note");
    EXPECT_EQ(m.Tree.Comment(m.Tree.Line()[2]), "note");
    m.GoTo(0);
    m.SetComment("opening");
    EXPECT_EQ(m.Tree.Comment(TGameTree::Root), "opening");

    // Promoting makes the line shown the main line.
    m.PromoteLine();
    EXPECT_EQ(LineMoves(m.Tree, m.Tree.MainLine()), (std::vector<std::string> {"h2e2", "b9c7", "b0c2"}));

    // Deleting the variation of the shown move shows the move it branched from.
    m.Follow(pawn);
    EXPECT_TRUE(m.DeleteVariation());
    EXPECT_EQ(m.Game.Index, 0);
    EXPECT_EQ(m.Tree.ChildCount(TGameTree::Root), 1);
    EXPECT_EQ(Moves(m.Game), (std::vector<std::string> {"h2e2", "b9c7", "b0c2"}));
    m.GoTo(2);
    EXPECT_FALSE(m.DeleteVariation()) << "the main line has no variation to delete";

    // Deleting what follows keeps the shown move.
    m.GoTo(1);
    EXPECT_TRUE(m.DeleteAfter());
    EXPECT_EQ(Moves(m.Game), (std::vector<std::string> {"h2e2"}));
    EXPECT_EQ(m.Tree.NodeCount(), 2u);
}

TEST(GameModel, ALoadedTreeMustGiveTheHistory)
{
    TGameModel m;
    TccPosition game = PlayMoves(TccPosition::StartFen, {"h2e2", "h9g7"});
    TGameTree tree = TreeOfHistory(game);
    tree.AddChild(TGameTree::Root, MoveOf("c3c4"));
    m.Load(game, tree);
    EXPECT_EQ(m.Tree.ChildCount(TGameTree::Root), 2);
    // A tree of another game is not taken: the history alone is the record.
    const TccPosition other = PlayMoves(TccPosition::StartFen, {"b2e2"});
    m.Load(other, tree);
    EXPECT_EQ(m.Tree.ChildCount(TGameTree::Root), 1);
    EXPECT_EQ(LineMoves(m.Tree, m.Tree.Line()), Moves(other));
}

} // namespace
