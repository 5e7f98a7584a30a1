// Reading game files: PGN files read and replayed per second on a generated
// collection of thousands of games (random legal games of 40 to 200 plies,
// written by the program's own PGN writer into a temporary folder).
// Real files: every .pgn file of a folder (../shared/games beside the source
// tree, or the folder named by KELMIRA_BENCH_GAMES, e.g. the unpacked master
// games), read from memory: encoding guessed and converted, then loaded.
// Game trees: the real games read with their trees (every comment and
// variation kept), and a generated annotated tree of 20,000 moves (a random
// game with random variations at every depth and a comment on every fifth
// move) written as PGN and read back; its memory per node is a counter.
// Run: build/bench/bench_records
//      KELMIRA_BENCH_GAMES=/tmp/masters/games build/bench/bench_records --benchmark_filter=Real
#include "TestPositions.h"
#include "records/GameTree.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"
#include "rules/ccMoveGen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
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

// The .pgn files of the folder.
std::vector<std::string> RealPaths()
{
    const char* named = std::getenv("KELMIRA_BENCH_GAMES");
    const std::filesystem::path folder
        = named ? std::filesystem::path(named) : std::filesystem::path(KELMIRA_SOURCE_DIR) / ".." / "shared" / "games";
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".pgn")
            paths.push_back(entry.path().string());
    return paths;
}

// Their bytes.
std::vector<std::string> RealFiles()
{
    std::vector<std::string> files;
    for (const std::string& path : RealPaths()) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files.push_back(bytes.str());
    }
    return files;
}

void BM_LoadRealGames(benchmark::State& state)
{
    static const std::vector<std::string> files = RealFiles();
    if (files.empty()) {
        state.SkipWithError("no game files found");
        return;
    }
    size_t games = 0, plies = 0;
    for (auto _ : state) {
        for (const std::string& bytes : files) {
            TccPosition game;
            if (LoadPgnText(game, FileTextAsGbk(bytes)))
                plies += static_cast<size_t>(game.LastIndex());
        }
        games += files.size();
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["plies/s"] = benchmark::Counter(static_cast<double>(plies), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadRealGames)->Unit(benchmark::kMillisecond);

// The same games read from their files, as the Open command and the book
// maker do (first game of each file).
void BM_LoadRealFiles(benchmark::State& state)
{
    static const std::vector<std::string> paths = RealPaths();
    if (paths.empty()) {
        state.SkipWithError("no game files found");
        return;
    }
    size_t games = 0;
    TccPosition game;
    for (auto _ : state) {
        for (const std::string& path : paths)
            benchmark::DoNotOptimize(LoadPgnFile(game, path));
        games += paths.size();
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadRealFiles)->Unit(benchmark::kMillisecond);

// The same games read with their trees.
void BM_LoadRealGamesWithTree(benchmark::State& state)
{
    static const std::vector<std::string> files = RealFiles();
    if (files.empty()) {
        state.SkipWithError("no game files found");
        return;
    }
    size_t games = 0, nodes = 0;
    for (auto _ : state) {
        for (const std::string& bytes : files) {
            TccPosition game;
            TGameTree tree;
            if (LoadPgnText(game, FileTextAsGbk(bytes), nullptr, 0, &tree))
                nodes += tree.NodeCount();
        }
        games += files.size();
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadRealGamesWithTree)->Unit(benchmark::kMillisecond);

// An annotated tree of random legal moves: mostly deepening the newest line,
// sometimes branching anywhere.
struct TAnnotated {
    TccPosition Game;
    TGameTree Tree;
    std::string Text;

    explicit TAnnotated(int nodes)
    {
        std::mt19937 rng(25);
        std::vector<TGameTree::TNode> all {TGameTree::Root};
        TGameTree::TNode newest = TGameTree::Root;
        TccPosition board;
        for (int added = 1; added < nodes;) {
            // Mostly the newest line goes on; sometimes a branch starts anywhere.
            TGameTree::TNode at = newest;
            if (rng() % 8 == 0 || Tree.Depth(at) >= 200)
                at = all[rng() % all.size()];
            board.LoadFen(TccPosition::StartFen);
            for (TGameTree::TNode p : Tree.PathTo(at))
                if (p != TGameTree::Root) {
                    board.MakeMove(Tree.Move(p));
                    board.m_Side = 1 - board.m_Side;
                }
            const std::vector<int> moves = GenerateLegalMoves(board);
            if (moves.empty()) {
                newest = all[rng() % all.size()];
                continue;
            }
            const int before = Tree.ChildCount(at);
            newest = Tree.AddChild(at, moves[rng() % moves.size()]);
            if (Tree.ChildCount(at) == before)
                continue;
            ++added;
            all.push_back(newest);
            if (rng() % 5 == 0)
                Tree.SetComment(newest, "comment " + std::to_string(newest));
        }
        Tree.SetLine(Tree.MainLine());
        ShowTreeLine(Tree, Game, 0);
        Text = MakePgnText(Game, Tree);
    }
};

TAnnotated& Annotated()
{
    static TAnnotated annotated(20000);
    return annotated;
}

void BM_WriteTree(benchmark::State& state)
{
    TAnnotated& a = Annotated();
    size_t nodes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakePgnText(a.Game, a.Tree));
        nodes += a.Tree.NodeCount();
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["nodes"] = static_cast<double>(a.Tree.NodeCount());
}
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond);

void BM_ReadTree(benchmark::State& state)
{
    TAnnotated& a = Annotated();
    size_t nodes = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        TccPosition game;
        TGameTree tree;
        benchmark::DoNotOptimize(LoadPgnText(game, a.Text, nullptr, 0, &tree));
        nodes += tree.NodeCount();
        bytes = tree.MemoryBytes();
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    // What a node costs once read, comments and the shown line included, and
    // what a history entry of the shown line costs beside it.
    state.counters["bytes/node"] = static_cast<double>(bytes) / static_cast<double>(a.Tree.NodeCount());
    state.counters["bytes/entry"] = static_cast<double>(sizeof(THistoryMove));
}
BENCHMARK(BM_ReadTree)->Unit(benchmark::kMillisecond);

} // namespace
