#include "Bench.h"

#include "Search.h"

#include <memory>

namespace {

// The table size the bench always uses: 2^20 entries, as the engine's default.
constexpr size_t kBenchTableEntries = size_t(1) << 20;

constexpr TBenchPosition kPositions[] = {
    // Openings: the start, and both sides developed behind a central cannon.
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", 14},
    {"r1bakabr1/9/1cn3nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKABR1 w", 14},
    // Middlegames: black in check from a cannon; rooks on open files; pieces hanging.
    {"r1bakabr1/4n2c1/1c4n2/p1p1C2Rp/6p2/2C6/P1P1P1P1P/6N2/9/RNBAKAB2 b", 15},
    {"r1bakab2/4n4/4c4/p1R5p/6p2/2C6/P1P1P1P1P/4B1Nr1/R6c1/1NBAKA3 b", 15},
    {"r1bakab2/4n4/3Rc4/p3C1R1p/6p2/8r/P1P1P4/2N1B4/9/2BAKA3 w", 14},
    // Red in check with two replies.
    {"r2akaR2/4n4/b3R4/p3C3p/9/3r5/P1P1P1p2/2N1B4/4A4/2BK1A3 w", 15},
    // Endgames: rook and cannon against a knight; rook against knight and advisor;
    // knight and pawns against an elephant and pawns.
    {"3a1k3/4a4/9/RC3n2p/9/9/P1P1P1p2/2N1B4/4A4/2B1KA3 b", 16},
    {"3ak4/4a4/9/9/4n4/9/9/9/9/3RK4 w", 18},
    {"4k4/9/4b4/9/2p3p2/9/2P1N1P2/9/4A4/3K5 w", 17},
    // Mate in two with two rooks: the search ends as soon as it proves it.
    {"4k4/9/9/9/9/9/9/9/R8/R2K5 w", 6},
};

} // namespace

std::span<const TBenchPosition> BenchPositions()
{
    return kPositions;
}

uint64_t BenchNodes(const TBenchPosition& position, const std::function<int64_t()>& now)
{
    TccPosition pos;
    pos.LoadFen(position.Fen);
    TEngineBoard board;
    board.SetPosition(pos);
    const auto search = std::make_unique<TSearch>(kBenchTableEntries);
    if (now)
        search->Now = now;
    TSearchLimits limits;
    limits.Depth = position.Depth;
    search->Prepare();
    search->Run(board, limits);
    return search->Nodes();
}
