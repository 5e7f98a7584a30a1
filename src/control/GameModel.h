#pragma once

#include "records/GameTree.h"
#include "rules/ccPosition.h"

#include <string>

// The game the user works on, and what the board shows of it: the selected
// piece, the marked move, the moves through the history and taking back.
// Plain C++: no engine, no timers, no views.
//
// The game record is a tree of moves (Tree); Game's history is the line of
// it shown (Tree.Line()), the main line unless the user follows a variation.
// Every change of the history goes through here, so the two always agree.
class TGameModel {
public:
    // What a left press on the board did.
    enum TClick { ckNothing, ckSelected, ckMove, ckShownOnly };

    // A press on square by the side to move; ctrl marks a move without playing it.
    // ckMove leaves the move in SelectedFrom/SelectedTo for the caller to play.
    TClick Click(int square, bool ctrl);
    void ClearSelection() { SelectedFrom = SelectedTo = 0; }

    // Appends the move after the shown entry (dropping later ones) and turns the
    // side; true when entries were dropped. The board marks the move. In the
    // tree the move takes the place of the line's next move, and what followed
    // that move goes.
    //
    // With branch, nothing is dropped: a move the tree has after the shown
    // entry is followed (the line goes on through it), any other is added as
    // a variation and the line ends with it. False then.
    bool Play(int src, int dst, bool branch = false);
    // A new game from fen: one entry, reset tags, nothing marked or selected.
    void NewGame(const std::string& fen);
    // Takes a finished game over whole, shown at its Index; its record is the
    // history alone, or tree when it gives the history's line.
    void Load(const TccPosition& game);
    void Load(const TccPosition& game, const TGameTree& tree);
    // Shows history entry index (0 .. LastIndex); false when it is no entry.
    bool GoTo(int index);
    // Takes back the shown move pair: the two entries before the shown one stay.
    // False when fewer than two moves are shown.
    bool TakeBack();

    // The shown entry's move, as the board marks it.
    void MarkShownMove();

    // The record
    // The node of the shown entry (the root at the start position).
    TGameTree::TNode ShownNode() const { return Tree.Line()[static_cast<size_t>(Game.Index)]; }
    // The line through node becomes the history, shown at node.
    void Follow(TGameTree::TNode node);
    // The line shown becomes the main line.
    void PromoteLine();
    // The variation the shown move belongs to (the innermost one) goes, and
    // the board shows the move it branched from. False when the shown move is
    // on the main line.
    bool DeleteVariation();
    // Everything after the shown entry goes; false when nothing follows it.
    bool DeleteAfter();
    // The comment of the shown move (at the start: the opening comment).
    const std::string& Comment() const { return Tree.Comment(ShownNode()); }
    void SetComment(std::string gbk) { Tree.SetComment(ShownNode(), std::move(gbk)); }

    TccPosition Game;
    TGameTree Tree;
    int SelectedFrom = 0, SelectedTo = 0;
    int BoardFrom = 0, BoardTo = 0; // the marked squares
};
