#pragma once

#include "rules/ccPosition.h"

#include <cstdint>
#include <utility>
#include <vector>

// Move generation for counting and searching. A candidate passes every test of
// IsLegalMove except the final one (the own king left in check), so the legal
// moves are exactly the candidates after which the mover is not in check.

constexpr int kMaxCandidates = 160;

// Writes the candidates of the side in m_Side to moves (room for
// kMaxCandidates) and returns their number; with capturesOnly, only those
// that take a piece.
int GenerateCandidates(const TccPosition& pos, int* moves, bool capturesOnly = false);

// The legal moves of the side in m_Side.
std::vector<int> GenerateLegalMoves(TccPosition& pos);

// Number of move sequences of the given length in which every move is legal.
uint64_t Perft(TccPosition& pos, int depth);

// Perft per first move, in generation order.
std::vector<std::pair<int, uint64_t>> PerftDivide(TccPosition& pos, int depth);
