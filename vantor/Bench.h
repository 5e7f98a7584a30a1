#pragma once

#include <cstdint>
#include <functional>
#include <span>

// The bench command's work: a fixed set of positions, each searched to a fixed
// depth by a search of its own. The total node count is the engine's signature:
// it depends on nothing but the search and evaluation code, so a change that was
// not meant to alter the search shows up as a different count.

struct TBenchPosition {
    const char* Fen;
    int Depth;
};

// Openings, middlegames with the side to move in check and out of it, endgames
// and a short mate. Changing the set or a depth changes the signature.
std::span<const TBenchPosition> BenchPositions();

// Nodes searched from position to its depth by a new search with a new table
// of fixed size, so that no earlier search and no table size chosen elsewhere
// can change the count. now is the search's clock (see TSearch::Now); empty for
// the steady clock. It only matters for the reported time, never for the count.
uint64_t BenchNodes(const TBenchPosition& position, const std::function<int64_t()>& now = {});
