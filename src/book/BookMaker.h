#pragma once

#include "book/BookFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Statistics of one move in one position, as the book maker collects them.
struct CBookMove {
    int count = 0; // occurrences, also twice in one game
    int draw = 0;
    int lost = 0; // occurrences in games lost by the side that made the move
    int win = 0;
    int score = 0; // sum of the points of the occurrences
    int ply = 0; // the ply (from 1) where the move was first met
    int parity = 0; // (ply - 1) mod 2 of that first occurrence
};
// The moves of one position by move code (source * 256 + destination).
using CBookMoveMap = std::map<uint16_t, CBookMove>;

// Positions by key, each with its moves. Looked up once or twice for every ply
// of every game, so it is one open-addressed table (linear probing) whose
// slots hold the key and the position's first move, over pooled move entries
// chained in the order they were met: no allocation per position or move.
// Read in ascending key and move order by the writer, which sorts the table
// in place.
class CBookMap {
public:
    // The slot of the position filed under key, or -1.
    int Find(uint64_t key) const;
    // Files a new position under key (not in the map) with its first move.
    CBookMove& Insert(uint64_t key, uint16_t move);
    // The entry of move in the position of slot, or nullptr.
    CBookMove* FindMove(int slot, uint16_t move);
    // A new entry for move in the position of slot, which has no such move yet.
    CBookMove& InsertMove(int slot, uint16_t move);
    // Hints that key is looked up soon, and then its moves.
    void Prefetch(uint64_t key) const;
    void PrefetchMoves(int slot) const;

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    size_t count(uint64_t key) const { return Find(key) >= 0 ? 1 : 0; }
    // The moves of the position filed under key; std::out_of_range if none.
    CBookMoveMap at(uint64_t key) const;

    // For the writer: turns the table into the list of positions in ascending
    // key order (no lookups after this), then each one's moves in ascending
    // move order.
    using TMoveList = std::vector<std::pair<uint16_t, CBookMove>>;
    void SortByKey();
    uint64_t SortedKey(size_t n) const { return m_Slots.get()[n].Key; }
    void SortedMoves(size_t n, TMoveList& moves) const;
    void clear();

private:
    struct TSlot {
        uint64_t Key;
        uint32_t FirstMove; // index + 1 into the pool; 0: an empty slot
    };
    struct TMoveNode {
        CBookMove Entry;
        uint16_t Code;
        uint32_t Next; // index + 1; 0: the last move of its position
    };
    // The pool grows by chunks of one huge page each, never moved.
    static constexpr size_t kHugePage = size_t {2} << 20;
    static constexpr uint32_t kChunkNodes = kHugePage / sizeof(TMoveNode);
    TMoveNode& Node(uint32_t n) { return m_Chunks[(n - 1) / kChunkNodes].get()[(n - 1) % kChunkNodes]; }
    const TMoveNode& Node(uint32_t n) const { return m_Chunks[(n - 1) / kChunkNodes].get()[(n - 1) % kChunkNodes]; }
    size_t SlotOf(uint64_t key) const;
    uint32_t NewNode(uint16_t move, uint32_t next);
    void MovesFrom(uint32_t first, TMoveList& moves) const;
    void Grow();

    // Memory in huge pages where the system has them: lookups go all over it.
    struct TFree {
        void operator()(void* p) const;
    };
    template <typename T> using THugeArray = std::unique_ptr<T, TFree>;
    static void* AllocateHuge(size_t bytes);

    THugeArray<TSlot> m_Slots; // a power of two, at most three quarters full
    size_t m_SlotCount = 0;
    std::vector<THugeArray<TMoveNode>> m_Chunks;
    uint32_t m_Nodes = 0;
    size_t m_Count = 0;
    int m_Shift = 64;
    bool m_Sorted = false;
};

// What one ply of one game adds.
struct BookSample {
    uint64_t Key = 0;
    uint64_t MirrorKey = 0;
    uint16_t Move = 0;
    uint16_t MirrorMove = 0;
    int Result = 0; // 1: the side that made the move won; 0: draw; -1: it lost
    int Parity = 0;
    int Ply = 0;
};

// The thresholds a move must reach to be enabled, for one stage of the opening.
struct TBookStage {
    int MinScore = 0;
    int MinGames = 0;
    int MinWins = 0;
};

// The collection of positions and moves, and writing it into a book.
class TccBook {
public:
    int WinPoints = 2, DrawPoints = 1, LossPoints = 0;
    int MaxPly = 50; // plies of each game that are collected
    int MinPlies = 50; // shorter games are ignored
    // Plies 1 and 2, plies 3 to 10, plies 11 and later.
    TBookStage Stages[3] = {{100, 50, 30}, {8, 5, 3}, {5, 3, 2}};
    int PositionsWritten = 0;
    int MovesWritten = 0;
    CBookMap Map;

    // Files a position once, under the key of whichever of it and its mirror
    // image was met first; in a position that is its own mirror image a move
    // and its mirror image are one move.
    void AddSample(const BookSample& sample);
    // AddSample of each of the plies of a game, in order.
    void AddGame(const BookSample* samples, size_t count);
    // Writes every move of the map into the book (enabled when it passes the
    // thresholds of its stage), in ascending key and move order, committing
    // every 1,000 positions and emptying the map at the end.
    // progress(done, total) after each position.
    void WriteBook(TBookFile& book, const std::function<void(int, int)>& progress = {});
    // Whether a move passes the thresholds of the stage of its first ply.
    bool Passes(const CBookMove& move) const;

private:
    void Count(CBookMove& entry, const BookSample& sample) const;
};

// Everything a making run needs.
struct TBookMakeSettings {
    std::string Folder; // the folder of game files
    bool IncludeSubDirs = true;
    std::string BookPath; // the new book; an existing file is refused
    bool UndecidedAsDraw = false; // else games without a result are ignored
    int MaxPly = 50;
    int MinPlies = 50;
    TBookStage Stages[3] = {{100, 50, 30}, {8, 5, 3}, {5, 3, 2}};
    // Read the files on a second thread while the games are collected (when
    // the machine has a second core); the book is the same either way.
    bool ReadAhead = true;
};

// The game files of a folder: .pgn and .xqf (any case), the folder's own
// first, then each subfolder's in turn, depth first; names in sorted order so
// that a run is the same every time.
std::vector<std::string> ListGameFiles(const std::string& folder, bool includeSubDirs);

// A making run: lists the files, reads every game with the readers of the
// Open command (a game with an unreadable or illegal move fails whole),
// collects its first plies, writes the book and the log file (book path +
// ".log"). A run that finds no game file, or no game to take a move from,
// leaves neither book nor log file. Log lines (UTF-8) go to log as the run goes; progress(done, total)
// after each file and then each written position.
class TBookMaker {
public:
    // A run that leaves no book (refused, no files, no games) removes
    // nothing but the file it created itself.
    enum TOutcome {
        omDone, // the book is written
        omNoFiles, // no game files: the new book file is removed again; Error says so
        omRefused, // the book file exists, or cannot be made: Error says why
        // A file could not be read, or memory ran out (the book holds no rows),
        // or writing the book failed (it is incomplete); Error and the log say so.
        omCutShort,
        // Files, but not one game that gives a move (all failed, too short or
        // without a result): the new book file is removed again; Error says so.
        omNoGames,
    };
    std::function<void(const std::string&)> Log;
    std::function<void(int, int)> Progress;

    TOutcome Run(const TBookMakeSettings& settings);

    std::string Error; // UTF-8
    int Files = 0; // game files listed
    // Games read (one a file, or each game of a file holding several), of
    // them failed (not read whole) and ignored (no result, too short).
    int Games = 0, Failed = 0, Ignored = 0;
    int PositionsWritten = 0, MovesWritten = 0;
    std::vector<std::string> LogLines; // UTF-8, as told

private:
    void Say(const std::string& line);
    void WriteLogFile(const TBookMakeSettings& settings) const;
};
