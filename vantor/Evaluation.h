#pragma once

#include <cstdint>

// Static evaluation: material and piece-square values, from red's view.
// Values are centipawns. The board is seen from red: black pieces use the
// square turned by 180 degrees.

// Value of piece number p (16..47) standing on square sq, positive for red's
// pieces and negative for black's.
int PieceSquareValue(int piece, int sq);

// Material of a kind (0 king .. 6 pawn) alone, for move ordering.
int KindValue(int kind);
