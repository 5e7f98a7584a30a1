#include "records/GameTree.h"
#include "TestPositions.h"
#include "records/GameDocument.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"

#include "rules/Gbk.h"
#include "rules/ccMoveGen.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using TNode = TGameTree::TNode;

std::string G(const char* utf8)
{
    return Utf8ToGbk(utf8);
}

// The moves below a node as Chinese texts, main line first, with the
// variations of each move in brackets: a picture of a tree to compare.
std::string Picture(const TGameTree& tree, const std::string& fen = TccPosition::StartFen)
{
    TccPosition board;
    board.LoadFen(fen);
    std::string out;
    auto walk = [&](auto&& self, TNode n) -> void {
        const std::vector<TNode> children = tree.Children(n);
        for (size_t k = 0; k < children.size(); ++k) {
            const TNode c = children[k];
            if (k > 0)
                out += "[";
            out += GbkToUtf8(board.MoveToChinese(tree.Move(c)));
            if (!tree.Comment(c).empty())
                out += "{" + GbkToUtf8(tree.Comment(c)) + "}";
            const unsigned captured = board.MakeMove(tree.Move(c));
            board.m_Side = 1 - board.m_Side;
            if (k > 0) {
                out += " ";
                self(self, c);
                while (out.back() == ' ')
                    out.pop_back();
                out += "]";
            }
            board.m_Side = 1 - board.m_Side;
            board.UnmakeMove(tree.Move(c), captured);
        }
        if (!children.empty()) {
            out += " ";
            const TNode main = children[0];
            const unsigned captured = board.MakeMove(tree.Move(main));
            board.m_Side = 1 - board.m_Side;
            self(self, main);
            board.m_Side = 1 - board.m_Side;
            board.UnmakeMove(tree.Move(main), captured);
        }
    };
    walk(walk, TGameTree::Root);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// One annotated game in each notation the reader knows: nested variations,
// comments in braces and to the line's end, an opening comment.
const std::string kTreePicture = "炮二平五{当头炮}[相三进五 马８进７[卒７进１ 兵七进一] 马八进七][兵七进一{仙人指路}] "
                                 "马８进７ 马二进三[兵三进一{好} 车９平８] 车９平８";

// The tags a record carries besides the program's own and its Format.
std::vector<std::pair<std::string, std::string>> Others(const TccGameTags& tags)
{
    std::vector<std::pair<std::string, std::string>> others;
    for (const auto& tag : tags.OtherTags)
        if (tag.first != "Format")
            others.push_back(tag);
    return others;
}

struct TNotated {
    const char* Name;
    const char* Text;
};
const TNotated kNotated[] = {
    {"chinese",
        "[Event \"e\"]\n[Opening \"中炮\"]\n{开局评注}\n1. 炮二平五 {当头炮} (1. 相三进五 马８进７ (1... 卒７进１ 2. "
        "兵七进一) 2. 马八进七) (1. 兵七进一 ; 仙人指路\n) 1... 马８进７ 2. 马二进三 (2. 兵三进一 {好} 车９平８) "
        "车９平８ "
        "*\n"},
    {"iccs",
        "[Event \"e\"]\n[Opening \"中炮\"]\n[Format \"ICCS\"]\n{开局评注}\n1. H2-E2 {当头炮} (1. G0-E2 H9-G7 (1... "
        "G6-G5 2. C3-C4) 2. B0-C2) (1. C3-C4 ; 仙人指路\n) 1... H9-G7 2. H0-G2 (2. G3-G4 {好} I9-H9) I9-H9 *\n"},
    {"wxf",
        "[Event \"e\"]\n[Opening \"中炮\"]\n[Format \"WXF\"]\n{开局评注}\n1. C2.5 {当头炮} (1. E3+5 H8+7 (1... P7+1 2. "
        "P7+1) 2. H8+7) (1. P7+1 ; 仙人指路\n) 1... H8+7 2. H2+3 (2. P3+1 {好} R9.8) R9.8 *\n"},
};

TEST(GameTree, ReadsNestedVariationsAndCommentsInEveryNotation)
{
    for (const TNotated& n : kNotated) {
        SCOPED_TRACE(n.Name);
        TccPosition game;
        TGameTree tree;
        TGameReadNote note;
        ASSERT_TRUE(LoadPgnText(game, G(n.Text), &note, 0, &tree));
        EXPECT_EQ(Picture(tree), kTreePicture);
        EXPECT_EQ(GbkToUtf8(tree.Comment(TGameTree::Root)), "开局评注");
        // The game itself is the main line, as without a tree.
        EXPECT_EQ(Moves(game), (std::vector<std::string> {"h2e2", "h9g7", "h0g2", "i9h9"}));
        EXPECT_EQ(note.MovesKept, 4);
        EXPECT_EQ(note.VariationsCut, 0);
        EXPECT_EQ(tree.Line(), tree.MainLine());
        ASSERT_EQ(Others(game).size(), 1u);
        EXPECT_EQ(Others(game)[0].first, "Opening");
        EXPECT_EQ(GbkToUtf8(Others(game)[0].second), "中炮");
        // Without a tree the same text reads to the same main line.
        TccPosition plain;
        ASSERT_TRUE(LoadPgnText(plain, G(n.Text)));
        EXPECT_EQ(Moves(plain), Moves(game));
    }
}

TEST(GameTree, WrittenInEachNotationReadsBackToTheSameTree)
{
    TccPosition game;
    TGameTree tree;
    ASSERT_TRUE(LoadPgnText(game, G(kNotated[0].Text), nullptr, 0, &tree));
    game.Red = G("红方");
    for (TNotation notation : {TNotation::Chinese, TNotation::Iccs, TNotation::Wxf}) {
        SCOPED_TRACE(static_cast<int>(notation));
        const std::string text = MakePgnText(game, tree, notation);
        TccPosition back;
        TGameTree backTree;
        TGameReadNote note;
        ASSERT_TRUE(LoadPgnText(back, text, &note, 0, &backTree)) << GbkToUtf8(text);
        EXPECT_TRUE(backTree.SameTree(tree)) << GbkToUtf8(text);
        EXPECT_EQ(Moves(back), Moves(game));
        EXPECT_EQ(back.Red, game.Red);
        EXPECT_EQ(Others(back), Others(game));
        EXPECT_EQ(NotationOfTags(back), notation);
        EXPECT_EQ(back.GetFenAt(0), game.GetFenAt(0));
        EXPECT_EQ(MakePgnText(back, backTree, notation), text) << "a second round changes nothing";
    }
}

TEST(GameTree, WritesTheLayoutOfItsNotations)
{
    TccPosition game;
    TGameTree tree;
    ASSERT_TRUE(LoadPgnText(game, G(kNotated[0].Text), nullptr, 0, &tree));
    const std::string moves = GbkToUtf8(MakeTreeMoveText(game, tree, TNotation::Chinese, "\n"));
    EXPECT_EQ(moves,
        "{开局评注}\n"
        "1. 炮二平五 {当头炮}\n"
        "(1. 相三进五 马８进７ (1... 卒７进１ 2. 兵七进一) 2. 马八进七)\n"
        "(1. 兵七进一 {仙人指路})\n"
        "1... 马８进７\n"
        "2. 马二进三\n"
        "(2. 兵三进一 {好} 2... 车９平８)\n"
        "2... 车９平８\n");
    const std::string wxf = MakePgnText(game, tree, TNotation::Wxf);
    EXPECT_NE(wxf.find("[Format \"WXF\"]\r\n[Opening \""), std::string::npos);
    EXPECT_NE(wxf.find("1. C2.5 {"), std::string::npos);
    EXPECT_NE(MakePgnText(game, tree, TNotation::Iccs).find("(2. G3-G4 {"), std::string::npos);
}

TEST(GameTree, AStraightLineIsWrittenAsEver)
{
    std::mt19937 rng(11);
    for (int g = 0; g < 20; ++g) {
        const TccPosition game = RandomGame(rng, static_cast<int>(rng() % 40),
            g % 2 ? "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b" : TccPosition::StartFen);
        EXPECT_EQ(MakePgnText(game, TreeOfHistory(game)), MakePgnText(game));
        EXPECT_EQ(GameListClipText(game, TreeOfHistory(game)), GameListClipText(game));
    }
}

TEST(GameTree, TheClipboardCarriesTheWholeTree)
{
    TccPosition game;
    TGameTree tree;
    ASSERT_TRUE(LoadPgnText(game, G(kNotated[0].Text), nullptr, 0, &tree));
    const std::string clip = TGameDocument::GameListText(game, tree);
    EXPECT_EQ(clip.rfind("[FEN \"", 0), 0u) << clip;
    TccPosition pasted;
    TGameTree pastedTree;
    std::string error;
    ASSERT_TRUE(TGameDocument::PasteGameList(clip, pasted, error, nullptr, &pastedTree)) << error;
    EXPECT_TRUE(pastedTree.SameTree(tree));
    EXPECT_EQ(Moves(pasted), Moves(game));
}

TEST(GameTree, AnIllegalMoveCutsItsVariationOnly)
{
    const struct {
        const char* Text;
        const char* Picture;
        const char* StoppedAt;
    } cases[] = {
        // the second move of a variation: what came before it stays
        {"1. 炮二平五 (1. 炮二平四 炮８平２ 2. 兵七进一) 1... 马８进７ 2. 马二进三",
            "炮二平五[炮二平四] 马８进７ 马二进三", "炮８平２"},
        // the first move of a nested variation, with a comment and a variation of its own inside it
        {"1. 炮二平五 马８进７ (1... 车１进３ {x} (1... 卒７进１)) 2. 马二进三", "炮二平五 马８进７ 马二进三",
            "车１进３"},
        // no move at all
        {"1. 炮二平五 (1. xyz 炮８平５) 马８进７", "炮二平五 马８进７", "xyz"},
        // a variation that repeats the last move of the game and goes on: the game stays as long as it is
        {"1. 炮二平五 马８进７ (1... 马８进７ 2. 马二进三)", "炮二平五 马８进７", "h0g2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TccPosition game;
        TGameTree tree;
        TGameReadNote note;
        ASSERT_TRUE(LoadPgnText(game, G(c.Text), &note, 0, &tree));
        EXPECT_EQ(Picture(tree), c.Picture);
        EXPECT_EQ(note.Stop, TGameReadNote::stNone);
        EXPECT_EQ(note.VariationsCut, 1);
        EXPECT_EQ(GbkToUtf8(note.VariationStoppedAt), c.StoppedAt);
        EXPECT_NE(DescribeReadNote(note).find(c.StoppedAt), std::string::npos) << DescribeReadNote(note);
    }
}

TEST(GameTree, CommentsKeepTheirTextAndNeverBreakTheRecord)
{
    TccPosition game;
    TGameTree tree;
    // Two comments of one move are joined; a '}' in a comment to the line's
    // end becomes the full-width one; an unclosed variation ends at the next game.
    ASSERT_TRUE(LoadPgnText(game,
        G("1. 炮二平五 {  a  } {b}; c}d\n马８进７ (1... 卒７进１ 2. 兵七进一\n[Event \"next\"]\n1. 兵三进一"), nullptr,
        0, &tree));
    EXPECT_EQ(GbkToUtf8(tree.Comment(tree.MainLine()[1])), "a\nb\nc｝d");
    EXPECT_EQ(Picture(tree), "炮二平五{a\nb\nc｝d} 马８进７[卒７进１ 兵七进一]");
    TccPosition back;
    TGameTree backTree;
    ASSERT_TRUE(LoadPgnText(back, MakePgnText(game, tree), nullptr, 0, &backTree));
    EXPECT_TRUE(backTree.SameTree(tree));
    // Comments ahead of a variation's first move go with it; empty ones are none.
    ASSERT_TRUE(LoadPgnText(game, G("1. 炮二平五 ({a} ;\n{ } 1. 兵七进一) 1... 马８进７"), nullptr, 0, &tree));
    EXPECT_EQ(tree.Comment(tree.Children(TGameTree::Root)[1]), "a");
    // The next game is still there.
    TccPosition second;
    ASSERT_TRUE(
        LoadPgnText(second, G("1. 炮二平五 (1... 卒７进１ 2. 兵七进一\n[Event \"next\"]\n1. 兵三进一"), nullptr, 1));
    EXPECT_EQ(Moves(second), (std::vector<std::string> {"g3g4"}));
}

// Random trees: random games with random variations and comments, from the
// start position and from one with black to move.
TGameTree RandomTree(std::mt19937& rng, const std::string& fen, int nodes)
{
    TGameTree tree;
    TccPosition board;
    std::vector<TNode> open {TGameTree::Root};
    for (int k = 0; k < nodes; ++k) {
        const TNode at = open[rng() % open.size()];
        board.LoadFen(fen);
        for (TNode p : tree.PathTo(at))
            if (p != TGameTree::Root) {
                board.MakeMove(tree.Move(p));
                board.m_Side = 1 - board.m_Side;
            }
        const std::vector<int> moves = GenerateLegalMoves(board);
        if (moves.empty())
            continue;
        const TNode child = tree.AddChild(at, moves[rng() % moves.size()]);
        if (rng() % 5 == 0)
            tree.SetComment(child, rng() % 2 ? G("好棋 (见下) {注") : "line\nbreak ;x");
        open.push_back(child);
        // Mostly deepen the newest line, sometimes branch anywhere.
        if (rng() % 4 != 0)
            open.erase(open.begin(), open.end() - 1);
    }
    tree.SetLine(tree.MainLine());
    return tree;
}

TEST(GameTree, RandomTreesSurviveWritingInEveryNotation)
{
    std::mt19937 rng(3);
    for (int g = 0; g < 40; ++g) {
        const std::string fen
            = g % 2 ? "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b" : TccPosition::StartFen;
        const TGameTree tree = RandomTree(rng, fen, 20 + static_cast<int>(rng() % 80));
        if (tree.FirstChild(TGameTree::Root) == TGameTree::None)
            continue;
        TccPosition game;
        game.LoadFen(fen);
        ShowTreeLine(tree, game, 0);
        for (TNotation notation : {TNotation::Chinese, TNotation::Iccs, TNotation::Wxf}) {
            const std::string text = MakePgnText(game, tree, notation);
            TccPosition back;
            TGameTree backTree;
            TGameReadNote note;
            ASSERT_TRUE(LoadPgnText(back, text, &note, 0, &backTree)) << GbkToUtf8(text);
            ASSERT_TRUE(backTree.SameTree(tree)) << g << " " << static_cast<int>(notation) << "\n" << GbkToUtf8(text);
            EXPECT_EQ(note.VariationsCut, 0);
            EXPECT_EQ(back.GetFenAt(0), game.GetFenAt(0));
        }
    }
}

TEST(GameTree, VariationsNestedBeyondTheLimitAreCut)
{
    // Each variation holds the next, one ply deeper: (x1 y1 (x2 y2 (x3 y3 ...
    // where x(k+1) is an alternative to y(k).
    TccPosition board;
    board.AppendMove(MoveOf("h2e2"));
    std::string text;
    const int levels = TGameTree::MaxNesting + 20;
    for (int k = 0; k < levels; ++k) {
        const std::vector<int> here = GenerateLegalMoves(board);
        const int x = here[k % 2 ? here.size() - 1 : here.size() - 2];
        ASSERT_NE(x, MoveOf("h9g7"));
        board.AppendMove(x);
        const std::vector<int> after = GenerateLegalMoves(board);
        ASSERT_GE(after.size(), 3u);
        text += "(" + TccPosition::MoveToIccs(x) + " " + TccPosition::MoveToIccs(after[0]) + " ";
    }
    text += std::string(static_cast<size_t>(levels), ')');
    TccPosition game;
    TGameTree tree;
    TGameReadNote note;
    ASSERT_TRUE(LoadPgnText(game, "1. h2e2 1... h9g7 " + text, &note, 0, &tree));
    EXPECT_EQ(Moves(game), (std::vector<std::string> {"h2e2", "h9g7"}));
    EXPECT_EQ(note.VariationsCut, 1);
    // The deepest node kept is MaxNesting variations in.
    int deepest = 0;
    std::vector<std::pair<TNode, int>> stack {{TGameTree::Root, 0}};
    while (!stack.empty()) {
        const auto [n, nesting] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, nesting);
        for (TNode c : tree.Children(n))
            stack.emplace_back(c, nesting + (tree.IsVariation(c) ? 1 : 0));
    }
    EXPECT_EQ(deepest, TGameTree::MaxNesting);
    TccPosition back;
    TGameTree backTree;
    ASSERT_TRUE(LoadPgnText(back, MakePgnText(game, tree), nullptr, 0, &backTree));
    EXPECT_TRUE(backTree.SameTree(tree));
}

TEST(GameTree, EditingKeepsTheTreeWhole)
{
    TccPosition game;
    TGameTree tree;
    ASSERT_TRUE(LoadPgnText(game, G(kNotated[0].Text), nullptr, 0, &tree));
    const TNode first = tree.MainLine()[1]; // 炮二平五
    const std::vector<TNode> alternatives = tree.Children(TGameTree::Root);
    ASSERT_EQ(alternatives.size(), 3u);

    // Promoting a nested variation makes its whole line the main line.
    const TNode pawn = tree.Children(tree.FirstChild(alternatives[1]))[0]; // 相三进五 马８进７ | 卒７进１
    const TNode nested = tree.Children(alternatives[1])[1];
    ASSERT_EQ(tree.Parent(nested), alternatives[1]);
    (void)pawn;
    tree.PromoteToMainLine(nested);
    EXPECT_EQ(tree.FirstChild(TGameTree::Root), alternatives[1]);
    EXPECT_EQ(
        tree.MainLine(), (std::vector<TNode> {TGameTree::Root, alternatives[1], nested, tree.FirstChild(nested)}));
    EXPECT_FALSE(tree.IsVariation(alternatives[1]));
    EXPECT_TRUE(tree.IsVariation(first));

    // Removing a variation keeps its siblings in order.
    const size_t before = tree.NodeCount();
    tree.Remove(first);
    EXPECT_EQ(tree.Children(TGameTree::Root), (std::vector<TNode> {alternatives[1], alternatives[2]}));
    EXPECT_EQ(tree.NodeCount(), before - 6);

    // Everything after a move goes, the move stays.
    tree.RemoveChildren(alternatives[1]);
    EXPECT_EQ(tree.ChildCount(alternatives[1]), 0);
    EXPECT_TRUE(tree.MoveUp(alternatives[2]));
    EXPECT_FALSE(tree.MoveUp(alternatives[2]));
    EXPECT_EQ(tree.FirstChild(TGameTree::Root), alternatives[2]);
    EXPECT_EQ(GbkToUtf8(tree.Comment(alternatives[2])), "仙人指路");
}

TEST(GameTree, ReplacingAMoveDropsWhatFollowedIt)
{
    TccPosition game;
    TGameTree tree;
    ASSERT_TRUE(LoadPgnText(game, G(kNotated[0].Text), nullptr, 0, &tree));
    const TNode reply = tree.MainLine()[2]; // 马８进７ after 炮二平五
    const int other = MoveOf("b9c7");
    const TNode put = tree.ReplaceChild(reply, other);
    EXPECT_EQ(tree.Move(put), other);
    EXPECT_EQ(tree.ChildCount(put), 0);
    EXPECT_EQ(tree.MainLine().size(), 3u);
    EXPECT_EQ(
        Picture(tree), "炮二平五{当头炮}[相三进五 马８进７[卒７进１ 兵七进一] 马八进七][兵七进一{仙人指路}] 马２进３");

    // A sibling with the move takes the place, emptied.
    const TNode second = tree.Children(TGameTree::Root)[1]; // 相三进五, with its own line
    const TNode taken = tree.ReplaceChild(tree.MainLine()[1], tree.Move(second));
    EXPECT_EQ(taken, second);
    EXPECT_EQ(tree.Children(TGameTree::Root).size(), 2u);
    EXPECT_EQ(tree.FirstChild(TGameTree::Root), second);
    EXPECT_EQ(tree.ChildCount(second), 0);
}

TEST(GameTree, ALineIsShownOnTheGame)
{
    TccPosition game;
    TGameTree tree;
    ASSERT_TRUE(LoadPgnText(game, G(kNotated[0].Text), nullptr, 0, &tree));
    const TNode variation = tree.Children(TGameTree::Root)[1]; // 相三进五 马８进７ 马八进七
    tree.SetLine(tree.LineThrough(variation));
    ShowTreeLine(tree, game, 1);
    EXPECT_EQ(Moves(game), (std::vector<std::string> {"g0e2", "h9g7", "b0c2"}));
    EXPECT_EQ(game.Index, 1);
    EXPECT_EQ(game.m_Side, 1);
    EXPECT_EQ(game.GetFen(), game.GetFenAt(1));
}

TEST(GameTree, ANodeIsTwentyBytes)
{
    // Thousands of nodes cost tens of kilobytes, not a board copy each.
    std::mt19937 rng(9);
    TGameTree tree = RandomTree(rng, TccPosition::StartFen, 5000);
    const size_t nodes = tree.NodeCount();
    ASSERT_GT(nodes, 4000u);
    EXPECT_LT(tree.MemoryBytes(), nodes * 64);
}

} // namespace
