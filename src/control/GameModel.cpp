#include "control/GameModel.h"

namespace {

bool OnBoard(int square)
{
    const int r = square >> 4, f = square & 15;
    return square >= 0 && square <= 255 && r >= 3 && r <= 12 && f >= 3 && f <= 11;
}

} // namespace

TGameModel::TClick TGameModel::Click(int square, bool ctrl)
{
    if (!OnBoard(square))
        return ckNothing;
    const int piece = Game.m_Squares[static_cast<size_t>(square)];
    const bool own = piece != 0 && PieceSide(piece) == Game.m_Side;
    if (SelectedFrom == 0 || (own && square != SelectedFrom)) {
        if (!own)
            return ckNothing;
        SelectedFrom = square;
        SelectedTo = 0;
        BoardFrom = square;
        BoardTo = 0;
        return ckSelected;
    }
    if (square == SelectedFrom || !Game.IsLegalMove(SelectedFrom, square))
        return ckNothing;
    if (ctrl) {
        // A move for the book editor: marked, then only the piece stays selected.
        BoardFrom = SelectedFrom;
        BoardTo = 0;
        return ckShownOnly;
    }
    SelectedTo = square;
    BoardFrom = SelectedFrom;
    BoardTo = square;
    return ckMove;
}

bool TGameModel::Play(int src, int dst, bool branch)
{
    const int move = MakeMoveCode(src, dst);
    const size_t index = static_cast<size_t>(Game.Index);
    std::vector<TGameTree::TNode> line = Tree.Line();
    const TGameTree::TNode shown = line[index];
    BoardFrom = src;
    BoardTo = dst;
    if (branch) {
        Follow(Tree.AddChild(shown, move));
        return false;
    }
    TGameTree::TNode node;
    if (index + 1 < line.size()) {
        node = Tree.ReplaceChild(line[index + 1], move);
    } else {
        node = Tree.FindChild(shown, move);
        if (node != TGameTree::None)
            Tree.RemoveChildren(node);
        else
            node = Tree.AddChild(shown, move);
    }
    line.resize(index + 1);
    line.push_back(node);
    Tree.SetLine(std::move(line));
    return Game.AppendMove(move);
}

void TGameModel::NewGame(const std::string& fen)
{
    ClearSelection();
    Game.LoadFen(fen);
    Game.ResetTags();
    Tree.Clear();
    BoardFrom = BoardTo = 0;
}

void TGameModel::Load(const TccPosition& game)
{
    Game = game;
    Game.SyncToIndex();
    Tree = TreeOfHistory(Game);
    MarkShownMove();
}

void TGameModel::Load(const TccPosition& game, const TGameTree& tree)
{
    Game = game;
    Game.SyncToIndex();
    // The tree must give the history's line, move for move.
    bool agrees = tree.Line().size() == Game.m_MoveList.size();
    for (size_t i = 1; agrees && i < Game.m_MoveList.size(); ++i) {
        const THistoryMove& e = Game.m_MoveList[i];
        agrees = tree.Parent(tree.Line()[i]) == tree.Line()[i - 1]
            && tree.Move(tree.Line()[i]) == MakeMoveCode(e.SrcSq, e.DstSq);
    }
    Tree = agrees ? tree : TreeOfHistory(Game);
    MarkShownMove();
}

void TGameModel::Follow(TGameTree::TNode node)
{
    Tree.SetLine(Tree.LineThrough(node));
    ShowTreeLine(Tree, Game, Tree.Depth(node));
    // A move the board cannot make ends the history: the line ends there too.
    std::vector<TGameTree::TNode> line = Tree.Line();
    line.resize(Game.m_MoveList.size());
    Tree.SetLine(std::move(line));
    MarkShownMove();
    ClearSelection();
}

void TGameModel::PromoteLine()
{
    Tree.PromoteToMainLine(Tree.Line().back());
}

bool TGameModel::DeleteVariation()
{
    TGameTree::TNode variation = TGameTree::None;
    for (TGameTree::TNode n = ShownNode(); n != TGameTree::Root; n = Tree.Parent(n))
        if (Tree.IsVariation(n)) {
            variation = n;
            break;
        }
    if (variation == TGameTree::None)
        return false;
    const TGameTree::TNode parent = Tree.Parent(variation);
    Tree.Remove(variation);
    Follow(parent);
    return true;
}

bool TGameModel::DeleteAfter()
{
    const TGameTree::TNode shown = ShownNode();
    if (Tree.FirstChild(shown) == TGameTree::None)
        return false;
    Tree.RemoveChildren(shown);
    std::vector<TGameTree::TNode> line = Tree.Line();
    line.resize(static_cast<size_t>(Game.Index) + 1);
    Tree.SetLine(std::move(line));
    Game.CutHistory(Game.Index + 1);
    return true;
}

bool TGameModel::GoTo(int index)
{
    if (index < 0 || index > Game.LastIndex())
        return false;
    Game.Index = index;
    Game.SyncToIndex();
    MarkShownMove();
    ClearSelection();
    return true;
}

bool TGameModel::TakeBack()
{
    if (Game.Index < 2)
        return false;
    Game.Index -= 2;
    // The two moves go from the record too, with what followed them.
    Tree.Remove(Tree.Line()[static_cast<size_t>(Game.Index) + 1]);
    std::vector<TGameTree::TNode> line = Tree.Line();
    line.resize(static_cast<size_t>(Game.Index) + 1);
    Tree.SetLine(std::move(line));
    Game.CutHistory(Game.Index + 1);
    Game.SyncToIndex();
    MarkShownMove();
    ClearSelection();
    return true;
}

void TGameModel::MarkShownMove()
{
    const THistoryMove& e = Game.m_MoveList[static_cast<size_t>(Game.Index)];
    BoardFrom = e.SrcSq;
    BoardTo = e.DstSq;
}
