#pragma once

#include "rules/ccPosition.h"

// What the game's repetitions say about its result.
struct TRepetitionVerdict {
    enum TKind {
        None, // no position has occurred three times
        Draw, // threefold repetition without a one-sided perpetual check
        PerpetualCheck, // one side checked on every move of the cycle and loses
    };
    TKind Kind = None;
    int Loser = -1; // the side that loses by perpetual check, else -1
};

// Judges the game at its last history entry: when that position (board and
// side to move) occurs for the third time, the moves since its first
// occurrence form the cycle. A side that gave check with every one of its
// moves there, while the other did not, loses; otherwise it is a draw. A
// capture ends the search backwards, since nothing before it can repeat.
TRepetitionVerdict JudgeRepetition(const TccPosition& game);

// True when neither side has a rook, horse, cannon or pawn left: nobody can
// mate any more. Judged on the position's current board.
bool NoAttackingMaterial(const TccPosition& pos);
