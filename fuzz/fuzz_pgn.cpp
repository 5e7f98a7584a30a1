// PGN text of any bytes, as a file holds it: its encoding guessed, its games
// listed, each of the first few loaded and checked against the list. The
// first game is also read as a tree: its main line is the game, every move of
// it is legal where it stands, and written in each notation and read again it
// is the same tree with the same tags.
#include "FuzzChecks.h"

#include "records/GameTree.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Every node's move is legal in its parent's position.
void RequireLegalTree(const TGameTree& tree, TccPosition& board, TGameTree::TNode node)
{
    for (TGameTree::TNode c = tree.FirstChild(node); c != TGameTree::None; c = tree.NextSibling(c)) {
        const int move = tree.Move(c);
        Require(board.IsLegalMove(SrcOf(move), DstOf(move)), "every move of the tree is legal where it stands");
        const unsigned captured = board.MakeMove(move);
        board.m_Side = 1 - board.m_Side;
        RequireLegalTree(tree, board, c);
        board.m_Side = 1 - board.m_Side;
        board.UnmakeMove(move, captured);
    }
}

std::vector<std::pair<std::string, std::string>> OthersThanFormat(const TccGameTags& tags)
{
    std::vector<std::pair<std::string, std::string>> others;
    for (const auto& tag : tags.OtherTags)
        if (!SameTagName(tag.first, "Format"))
            others.push_back(tag);
    return others;
}

void CheckTree(const std::string& text, const TccPosition& plain, const TGameReadNote& plainNote)
{
    TccPosition game;
    TGameTree tree;
    TGameReadNote note;
    Require(LoadPgnText(game, text, &note, 0, &tree), "a game that loads loads with its tree");
    Require(game.GetFenAt(0) == plain.GetFenAt(0) && game.LastIndex() == plain.LastIndex()
            && note.MovesKept == plainNote.MovesKept && note.Stop == plainNote.Stop,
        "the tree changes nothing of the game");
    const std::vector<TGameTree::TNode> main = tree.MainLine();
    Require(main.size() == game.m_MoveList.size() && tree.Line() == main, "the main line is the game");
    for (size_t i = 1; i < main.size(); ++i) {
        const THistoryMove& e = game.m_MoveList[i];
        Require(tree.Move(main[i]) == MakeMoveCode(e.SrcSq, e.DstSq), "the main line's moves are the game's");
    }
    TccPosition board;
    board.LoadFen(game.GetFenAt(0));
    RequireLegalTree(tree, board, TGameTree::Root);

    for (TNotation notation : {TNotation::Chinese, TNotation::Iccs, TNotation::Wxf}) {
        const std::string written = MakePgnText(game, tree, notation);
        TccPosition back;
        TGameTree backTree;
        TGameReadNote backNote;
        Require(LoadPgnText(back, written, &backNote, 0, &backTree), "a written game reads back");
        Require(backTree.SameTree(tree), "written and read again, the tree is the same");
        Require(backNote.Stop == TGameReadNote::stNone && backNote.VariationsCut == 0, "a written game reads whole");
        Require(back.GetFenAt(0) == game.GetFenAt(0), "the same start position");
        for (const TGameTag& tag : kGameTags)
            Require(back.*tag.Field == game.*tag.Field || (tag.Field == &TccGameTags::Result && game.Result.empty()),
                "the same tags");
        Require(OthersThanFormat(back) == OthersThanFormat(game), "the same further tags");
        Require(MakePgnText(back, backTree, notation) == written, "a second round writes the same text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = FileTextAsGbk(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<TPgnGameSummary> games = ListPgnGames(text);
    Require(!games.empty(), "every text lists at least what it starts with");
    const size_t tried = std::min<size_t>(games.size(), 4);
    for (size_t g = 0; g <= tried; ++g) {
        TccPosition game;
        TGameReadNote note;
        const bool loaded = LoadPgnText(game, text, &note, static_cast<int>(g));
        RequireConsistent(game, "LoadPgnText");
        Require(game.Index == game.LastIndex(), "a loaded game shows its last entry");
        if (g == games.size()) {
            Require(!loaded, "no game past the last");
            continue;
        }
        if (g == tried)
            continue;
        Require(loaded == (games[g].Moves > 0), "a game loads when the list counts moves in it");
        if (!loaded)
            continue;
        Require(note.MovesKept == game.LastIndex() && note.MovesKept == games[g].Moves, "the note counts the moves");
        Require(note.Stop != TGameReadNote::stDamaged, "text is never damaged, only unreadable");
        Require((note.Stop == TGameReadNote::stNone) == note.StoppedAt.empty(), "a stop names its text");
        if (g == 0)
            CheckTree(text, game, note);
        // Every kept move is legal where it stands.
        TccPosition walk;
        walk.LoadFen(game.GetFenAt(0));
        for (int i = 1; i <= game.LastIndex(); ++i) {
            const THistoryMove& e = game.m_MoveList[static_cast<size_t>(i)];
            Require(walk.IsLegalMove(e.SrcSq, e.DstSq), "kept moves are legal");
            walk.AppendMove(MakeMoveCode(e.SrcSq, e.DstSq));
        }
    }
    return 0;
}
