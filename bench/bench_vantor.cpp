// vantor: search speed in the process, and how fast the real program answers
// "stop" during "go infinite" (time from writing "stop" to reading "bestmove").
// Run: build/bench/bench_vantor
#include "ChildProcess.h"
#include "Search.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SearchStartDepth(benchmark::State& state)
{
    TccPosition pos;
    TSearch search;
    uint64_t nodes = 0;
    for (auto _ : state) {
        TEngineBoard board;
        board.SetPosition(pos);
        search.Clear();
        TSearchLimits limits;
        limits.Depth = static_cast<int>(state.range(0));
        search.Prepare();
        benchmark::DoNotOptimize(search.Run(board, limits));
        nodes += search.Nodes();
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchStartDepth)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_StopLatency(benchmark::State& state)
{
    TChildProcess engine(VANTOR_PROGRAM);
    engine.Send("uci");
    engine.WaitFor("uciok", std::chrono::seconds(5));
    double worstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.Send("position startpos");
        engine.Send("go infinite");
        engine.WaitFor("info depth 6", std::chrono::seconds(10));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        engine.Send("stop");
        engine.WaitFor("bestmove", std::chrono::seconds(10));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worstMs = std::max(worstMs, ms);
    }
    state.counters["worst_ms"] = worstMs;
    engine.Send("quit");
}
BENCHMARK(BM_StopLatency)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
