// Reading game files: PGN files read and replayed per second on a generated
// collection of thousands of games (random legal games of 40 to 200 plies,
// written by the program's own PGN writer into a temporary folder).
// Run: build/bench/bench_records
#include "TestPositions.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"
#include "rules/ccMoveGen.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

struct TCollection {
    std::filesystem::path Folder;
    std::vector<std::string> Files;
    std::vector<std::string> Texts;
    size_t Plies = 0;

    explicit TCollection(int games)
    {
        Folder = std::filesystem::temp_directory_path() / ("kelmira-bench-pgn-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
        std::mt19937 rng(2026);
        for (int g = 0; g < games; ++g) {
            const int plies = 40 + static_cast<int>(rng() % 161);
            const TccPosition game = RandomGame(rng, plies);
            Plies += static_cast<size_t>(game.LastIndex());
            const std::string file = (Folder / std::to_string(g)).string() + ".pgn";
            WritePgnFile(file, game);
            Files.push_back(file);
            Texts.push_back(MakePgnText(game));
        }
    }
    ~TCollection() { std::filesystem::remove_all(Folder); }
};

TCollection& Collection()
{
    static TCollection collection(3000);
    return collection;
}

void BM_LoadPgnFiles(benchmark::State& state)
{
    TCollection& c = Collection();
    size_t files = 0;
    for (auto _ : state) {
        for (const std::string& f : c.Files) {
            TccPosition game;
            benchmark::DoNotOptimize(LoadPgnFile(game, f));
        }
        files += c.Files.size();
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
    state.counters["plies/s"]
        = benchmark::Counter(static_cast<double>(files) * c.Plies / c.Files.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadPgnFiles)->Unit(benchmark::kMillisecond);

void BM_LoadPgnTexts(benchmark::State& state)
{
    TCollection& c = Collection();
    size_t games = 0;
    for (auto _ : state) {
        for (const std::string& t : c.Texts) {
            TccPosition game;
            benchmark::DoNotOptimize(LoadPgnText(game, t));
        }
        games += c.Texts.size();
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadPgnTexts)->Unit(benchmark::kMillisecond);

} // namespace
