// Speed of the rules core: perft, legality tests, notation, keys, FEN.
// Run: build/bench/bench_rules
#include "rules/ccKeys.h"
#include "rules/ccMoveGen.h"
#include "rules/ccPosition.h"

#include <benchmark/benchmark.h>

namespace {

// A middle-game position with every kind of piece active.
constexpr const char* kMiddle = "r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/9/P1P1P1P1P/1CN3NC1/9/R1BAKAB1R w";

void BM_PerftStart(benchmark::State& state)
{
    TccPosition pos;
    uint64_t nodes = 0;
    for (auto _ : state)
        nodes += Perft(pos, static_cast<int>(state.range(0)));
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftStart)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// IsLegalMove over every pair of board squares (8100 calls per iteration).
void BM_IsLegalMoveAllPairs(benchmark::State& state)
{
    TccPosition pos;
    pos.LoadFen(kMiddle);
    const TccMoveTables& T = MoveTables();
    for (auto _ : state) {
        int legal = 0;
        for (int s = 0x33; s <= 0xCB; ++s)
            for (int d = 0x33; d <= 0xCB; ++d)
                if (T.OnBoard[s] && T.OnBoard[d])
                    legal += pos.IsLegalMove(s, d);
        benchmark::DoNotOptimize(legal);
    }
    state.SetItemsProcessed(state.iterations() * 8100);
}
BENCHMARK(BM_IsLegalMoveAllPairs);

void BM_IsMated(benchmark::State& state)
{
    TccPosition pos;
    pos.LoadFen(kMiddle);
    for (auto _ : state)
        benchmark::DoNotOptimize(pos.IsMated());
}
BENCHMARK(BM_IsMated);

// Writing and reading back the Chinese text of every legal move.
void BM_ChineseRoundTrip(benchmark::State& state)
{
    TccPosition pos;
    pos.LoadFen(kMiddle);
    const std::vector<int> moves = GenerateLegalMoves(pos);
    for (auto _ : state) {
        for (int move : moves) {
            const std::string text = pos.MoveToChinese(move);
            benchmark::DoNotOptimize(pos.CodeToMove(TccPosition::ChineseToCode(text)));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(moves.size()));
}
BENCHMARK(BM_ChineseRoundTrip);

void BM_LoadFen(benchmark::State& state)
{
    TccPosition pos;
    for (auto _ : state)
        benchmark::DoNotOptimize(pos.LoadFen(kMiddle));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadFen);

void BM_GetBookKeys(benchmark::State& state)
{
    TccPosition pos;
    pos.LoadFen(kMiddle);
    for (auto _ : state)
        benchmark::DoNotOptimize(GetBookKeys(pos.m_Pieces.data(), pos.m_Side));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetBookKeys);

} // namespace
