// Opening book lookup: from a position to the rows a panel shows (own key,
// then the mirrored key, legality, Chinese texts, the panel's order), on the
// starter book and on a generated book of a million rows.
// Run: build/bench/bench_book
#include "TestPositions.h"
#include "book/BookMaker.h"
#include "book/OpeningBooks.h"
#include "rules/ccKeys.h"
#include "rules/ccMoveGen.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

// Positions of random games, to look up.
std::vector<TccPosition> Positions()
{
    std::vector<TccPosition> positions;
    for (const std::string& fen : RandomGameFens(200, 7, 30)) {
        TccPosition p;
        p.LoadFen(fen);
        positions.push_back(p);
    }
    positions.push_back(TccPosition());
    return positions;
}

// Positions the book knows: walks from the start along its moves, a random
// listed move at each step, up to 30 plies.
std::vector<TccPosition> BookPositions(TBookFile& book)
{
    std::vector<TccPosition> positions;
    std::mt19937 rng(5);
    for (int walk = 0; walk < 100; ++walk) {
        TccPosition p;
        for (int ply = 0; ply < 30; ++ply) {
            const TBookMoveEntrys entries = ReadBookMoves(book, p);
            if (entries.empty())
                break;
            positions.push_back(p);
            p.AppendMove(entries[rng() % entries.size()].RealMove);
        }
    }
    return positions;
}

void Lookups(benchmark::State& state, TBookFile& book, std::vector<TccPosition>& positions)
{
    size_t lookups = 0, rows = 0;
    for (auto _ : state) {
        for (TccPosition& p : positions) {
            TBookMoveEntrys entries = ReadBookMoves(book, p);
            SortForPanel(entries);
            rows += entries.size();
        }
        lookups += positions.size();
    }
    state.counters["us/lookup"] = benchmark::Counter(static_cast<double>(lookups),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
    state.counters["rows/lookup"] = static_cast<double>(rows) / static_cast<double>(lookups);
}

void BM_StarterBookLookup(benchmark::State& state)
{
    const std::string path = std::string(KELMIRA_SOURCE_DIR) + "/assets/book/vantor.obk";
    const std::string copy
        = (std::filesystem::temp_directory_path() / ("kelmira-bench-starter-" + std::to_string(::getpid()) + ".obk"))
              .string();
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    {
        TBookFile book(copy);
        std::vector<TccPosition> positions = BookPositions(book);
        Lookups(state, book, positions);
    }
    std::filesystem::remove(copy);
}
BENCHMARK(BM_StarterBookLookup)->Unit(benchmark::kMillisecond);

// A book of a million rows: the lookup positions' own moves among random keys.
void BM_MillionRowLookup(benchmark::State& state)
{
    const std::string path
        = (std::filesystem::temp_directory_path() / ("kelmira-bench-million-" + std::to_string(::getpid()) + ".obk"))
              .string();
    std::filesystem::remove(path);
    {
        auto book = TBookFile::Create(path);
        TSqliteTransaction t(book->Database());
        std::mt19937_64 rng(3);
        for (TccPosition& p : Positions()) {
            const std::string key = KeyText(GetBookKeys(p.m_Pieces.data(), p.m_Side).Key);
            for (int move : GenerateLegalMoves(p)) {
                TBookRow r;
                r.Key = key;
                r.Move = move;
                r.Score = static_cast<int>(rng() % 100);
                book->Insert(r);
            }
        }
        for (int i = 0; i < 1000000; ++i) {
            TBookRow r;
            r.Key = KeyText(rng());
            r.Move = static_cast<int>(rng() % 65536);
            book->Insert(r);
        }
        t.Commit();
    }
    {
        TBookFile book(path);
        std::vector<TccPosition> positions = Positions();
        Lookups(state, book, positions);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_MillionRowLookup)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The book maker's collection and its writing: a million samples of random
// positions (keys) with a few moves each, filed, then written into a new book.
void BM_MakerCollectAndWrite(benchmark::State& state)
{
    std::mt19937_64 rng(11);
    std::vector<BookSample> samples(1000000);
    for (size_t i = 0; i < samples.size(); ++i) {
        BookSample& s = samples[i];
        s.Key = rng() >> 20; // some positions met more than once
        s.MirrorKey = s.Key ^ 1;
        s.Move = static_cast<uint16_t>(rng() & 0x3FFF);
        s.MirrorMove = s.Move ^ 3;
        s.Result = static_cast<int>(rng() % 3) - 1;
        s.Ply = static_cast<int>(i % 50) + 1;
        s.Parity = (s.Ply - 1) % 2;
    }
    const std::string path
        = std::filesystem::temp_directory_path() / ("bench_maker_" + std::to_string(getpid()) + ".obk");
    size_t rows = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        TccBook book;
        for (size_t i = 0; i < samples.size(); i += 50)
            book.AddGame(&samples[i], 50);
        auto file = TBookFile::Create(path);
        file->Database().Exec("PRAGMA synchronous=OFF");
        book.WriteBook(*file);
        rows += static_cast<size_t>(book.MovesWritten);
    }
    std::filesystem::remove(path);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MakerCollectAndWrite)->Unit(benchmark::kMillisecond);

} // namespace
