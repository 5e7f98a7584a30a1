// XQF files of any bytes: keys, start position, main line replayed and cut
// where it fails. A refused file leaves the game as it was; a loaded one
// starts from a position an engine can search and replays move by move. Read
// with its tree, the game is the same, the tree's main line is its history and
// every tree move is legal where it stands; written out and read again, the
// tree and the history come back the same.
#include "FuzzChecks.h"

#include "records/Xqf.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using TNode = TGameTree::TNode;

// Replays every move of the tree from position, each checked where it stands;
// position ends as it began.
void RequireLegalTree(const TGameTree& tree, TccPosition& position)
{
    struct TStep {
        TNode Node;
        TNode Next; // the next reply of Node to replay
        unsigned Captured;
    };
    std::vector<TStep> path {{TGameTree::Root, tree.FirstChild(TGameTree::Root), 0}};
    while (!path.empty()) {
        TStep& top = path.back();
        if (top.Next == TGameTree::None) {
            if (top.Node != TGameTree::Root) {
                position.UnmakeMove(tree.Move(top.Node), top.Captured);
                position.m_Side = 1 - position.m_Side;
            }
            path.pop_back();
            continue;
        }
        const TNode n = top.Next;
        top.Next = tree.NextSibling(n);
        const int move = tree.Move(n);
        Require(position.IsLegalMove(SrcOf(move), DstOf(move)), "every tree move is legal where it stands");
        const unsigned captured = position.MakeMove(move);
        position.m_Side = 1 - position.m_Side;
        path.push_back({n, tree.FirstChild(n), captured});
    }
}

std::vector<int> HistoryMoves(const TccPosition& game)
{
    std::vector<int> moves;
    for (size_t i = 1; i < game.m_MoveList.size(); ++i)
        moves.push_back(MakeMoveCode(game.m_MoveList[i].SrcSq, game.m_MoveList[i].DstSq));
    return moves;
}

std::vector<int> MainLineMoves(const TGameTree& tree)
{
    std::vector<int> moves;
    for (const TNode n : tree.MainLine())
        if (n != TGameTree::Root)
            moves.push_back(tree.Move(n));
    return moves;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TccPosition game;
    const std::string before = game.GetFen();
    TGameReadNote note;
    const bool loaded = LoadXqfBytes(game, bytes, note);
    RequireConsistent(game, "LoadXqfBytes");
    Require(game.Index == game.LastIndex(), "a loaded game shows its last entry");
    Require(note.Stop != TGameReadNote::stNotAMove, "a binary record has no move text to misread");
    Require((note.Stop == TGameReadNote::stIllegal) == !note.StoppedAt.empty(),
        "only an illegal move names its coordinates");
    Require(note.VariationsCut == 0 && note.VariationStoppedAt.empty(), "without a tree no variation is read");
    if (!loaded) {
        Require(game.LastIndex() == 0 && game.GetFen() == before, "a refused file leaves the game as it was");
        Require(note.MovesKept == 0, "a refused file keeps no move");
        TccPosition other;
        TGameReadNote otherNote;
        TGameTree tree;
        tree.AddChild(TGameTree::Root, TccPosition::IccsToMove("h2e2"));
        const TGameTree kept = tree;
        Require(!LoadXqfBytes(other, bytes, otherNote, &tree), "a tree does not make a file load");
        Require(tree.SameTree(kept), "a refused file leaves the tree as it was");
        return 0;
    }
    Require(note.MovesKept == game.LastIndex() && note.MovesKept > 0, "the note counts the moves kept");

    std::string start = game.GetFenAt(0);
    Require(TccPosition::CheckFenText(start), "the start position has one king a side");
    TccPosition replay;
    replay.LoadFen(start);
    for (int i = 1; i <= game.LastIndex(); ++i) {
        const int move = TccPosition::IccsToMove(game.m_MoveList[static_cast<size_t>(i)].IccsText);
        Require(move != 0 && replay.IsLegalMove(SrcOf(move), DstOf(move)), "every kept move is legal where it stands");
        replay.AppendMove(move);
    }
    RequireConsistent(replay, "replaying an XQF game");
    Require(replay.GetFen() == game.GetFen(), "the replay ends where the game does");

    // The same file with its tree.
    TccPosition treeGame;
    TGameReadNote treeNote;
    TGameTree tree;
    Require(LoadXqfBytes(treeGame, bytes, treeNote, &tree), "a file loads with a tree as without");
    Require(HistoryMoves(treeGame) == HistoryMoves(game) && treeGame.GetFenAt(0) == game.GetFenAt(0)
            && treeGame.Event == game.Event && treeGame.Result == game.Result,
        "the tree leaves the game as it is without one");
    Require(treeNote.Stop == note.Stop && treeNote.StoppedAt == note.StoppedAt && treeNote.MovesKept == note.MovesKept,
        "the tree leaves the game's note as it is without one");
    Require(treeNote.VariationStoppedAt.empty() || treeNote.VariationsCut > 0, "a named cut is counted");
    Require(MainLineMoves(tree) == HistoryMoves(game), "the tree's main line is the history");
    Require(tree.Line() == tree.MainLine(), "the main line is shown");
    TccPosition walk;
    walk.LoadFen(start);
    RequireLegalTree(tree, walk);
    RequireConsistent(walk, "replaying an XQF tree");

    // Written and read again.
    TccPosition again;
    TGameReadNote againNote;
    TGameTree againTree;
    Require(LoadXqfBytes(again, MakeXqfBytes(game, tree), againNote, &againTree), "a written game loads");
    Require(againNote.Stop == TGameReadNote::stNone && againNote.VariationsCut == 0, "a written game reads whole");
    Require(againTree.SameTree(tree), "a written tree reads back the same");
    Require(HistoryMoves(again) == HistoryMoves(game) && again.GetFenAt(0) == game.GetFenAt(0),
        "a written game reads back the same");
    Require(again.Event == game.Event && again.Site == game.Site && again.Date == game.Date && again.Red == game.Red
            && again.Black == game.Black && again.Result == game.Result,
        "a written game's tags read back the same");
    return 0;
}
