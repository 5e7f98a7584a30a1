#pragma once

#include "rules/ccPosition.h"

#include <string>

// The game the user works on, and what the board shows of it: the selected
// piece, the marked move, the moves through the history and taking back.
// Plain C++: no engine, no timers, no views.
class TGameModel {
public:
    // What a left press on the board did.
    enum TClick { ckNothing, ckSelected, ckMove, ckShownOnly };

    // A press on square by the side to move; ctrl marks a move without playing it.
    // ckMove leaves the move in SelectedFrom/SelectedTo for the caller to play.
    TClick Click(int square, bool ctrl);
    void ClearSelection() { SelectedFrom = SelectedTo = 0; }

    // Appends the move after the shown entry (dropping later ones) and turns the
    // side; true when entries were dropped. The board marks the move.
    bool Play(int src, int dst);
    // A new game from fen: one entry, reset tags, nothing marked or selected.
    void NewGame(const std::string& fen);
    // Takes a finished game over whole, shown at its Index.
    void Load(const TccPosition& game);
    // Shows history entry index (0 .. LastIndex); false when it is no entry.
    bool GoTo(int index);
    // Takes back the shown move pair: the two entries before the shown one stay.
    // False when fewer than two moves are shown.
    bool TakeBack();

    // The shown entry's move, as the board marks it.
    void MarkShownMove();

    TccPosition Game;
    int SelectedFrom = 0, SelectedTo = 0;
    int BoardFrom = 0, BoardTo = 0; // the marked squares
};
