#pragma once

#include "EngineBoard.h"
#include "Table.h"

#include "search/EngineInfo.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What a go command asks for. Times are milliseconds, increments whole seconds.
struct TSearchLimits {
    int Depth = 0; // 0: no depth limit
    int64_t MoveTimeMs = -1;
    int64_t WTimeMs = -1;
    int64_t BTimeMs = -1;
    int64_t WIncSec = 0;
    int64_t BIncSec = 0;
    bool Infinite = false;
    bool Ponder = false;
    // The root moves to choose from; empty, or with none of them legal: every legal move.
    std::vector<int> SearchMoves;
    // How many best lines each iteration searches and reports (no more than
    // there are root moves); line k leaves out the first moves of lines 1..k-1.
    int MultiPv = 1;

    bool HasTime() const { return MoveTimeMs >= 0 || WTimeMs >= 0 || BTimeMs >= 0; }
};

// The answer of a search, given when it ends.
struct TSearchResult {
    int BestMove = 0; // 0 when the side to move has no legal move
    int PonderMove = 0; // 0 when there is no predicted reply
};

// A score from the side to move's view, as the front end reads it (TScoreBound
// comes from the same place).
using TSearchScore = TEngineScore;

// What the search reports after each iteration, and when an iteration's score
// falls outside its window (the score is then a bound and the same depth is
// searched again with a wider window).
struct TSearchInfo {
    int Depth = 0;
    int MultiPv = 0; // the line's rank, from 1, when several lines are searched; 0 with one line
    TSearchScore Score;
    TScoreBound Bound = TScoreBound::Exact;
    int64_t TimeMs = 0; // since the search began
    uint64_t Nodes = 0;
    std::vector<int> Pv; // move codes from the root; empty when a failed-low iteration has none

    // Nodes per second; with no whole millisecond gone, as if one had.
    uint64_t Nps() const { return TimeMs > 0 ? Nodes * 1000 / static_cast<uint64_t>(TimeMs) : Nodes * 1000; }
};

// The root move the search has just begun, numbered from 1 in search order.
struct TCurrentMove {
    int Move = 0;
    int Number = 0;
    int Total = 0;
};

constexpr int kMateScore = 30000;
constexpr int kMaxPly = 128;

// Iterative deepening principal-variation search with a transposition table
// and quiescence. Moves are ordered by the table's move, captures by their
// static exchange, killers, counter moves and history; the tree is pruned by
// null move, futility and late-move rules and reduced late in the move list.
// Repetitions are judged by the rules: a side that checks perpetually loses.
//
// Run is called on the search thread; Stop and PonderHit may be called from
// any thread while it runs. The search reports through OnInfo and
// OnCurrentMove, called on the search thread; it writes no text itself.
class TSearch {
public:
    explicit TSearch(size_t ttEntries = size_t(1) << 20);

    // Forgets everything learnt from earlier searches (a new game).
    void Clear();
    // Gives the transposition table room for entries (rounded down to a power
    // of two) and clears it; false, leaving it as it was, when the memory is not there.
    bool Resize(size_t entries);
    static constexpr size_t kEntryBytes = TTranspositionTable::kEntryBytes;
    size_t TableEntries() const { return m_Table->Entries(); }
    // Makes this search a helper of main: it shares main's table (and leaves
    // counting the table's age to main), so that what either finds serves both.
    void ShareTableOf(const TSearch& main);

    // Arms a new search: must be called before Run, on the thread that will
    // later call Stop and PonderHit, so that no early signal is lost.
    void Prepare();
    TSearchResult Run(TEngineBoard& board, const TSearchLimits& limits);
    void Stop() { m_StopRequested.store(true); }
    void PonderHit() { m_PonderHitRequested.store(true); }

    // After each iteration and each aspiration window failure.
    std::function<void(const TSearchInfo&)> OnInfo;
    // At each root move once the search has run a second, at most four times a second.
    std::function<void(const TCurrentMove&)> OnCurrentMove;
    // The clock of the time limits and reports, in milliseconds; a steady clock
    // unless a test puts its own in place. Run reads it on the thread it runs on.
    std::function<int64_t()> Now;

    uint64_t Nodes() const { return m_Nodes; }

private:
    enum : uint8_t { kNone, kExact, kLower, kUpper };

    // One line, found among the root moves from index first on (the moves before
    // first are the lines already found in this iteration).
    int Root(int depth, int alpha, int beta, int first);
    int AlphaBeta(int alpha, int beta, int depth, int ply, bool allowNull, bool cutNode);
    int Quiesce(int alpha, int beta, int ply);
    void OrderMoves(int* moves, int* scores, int n, int hashMove, int ply);
    void UpdateQuietHistory(int move, int ply, int depth, const int* tried, int triedCount);
    // Extends the line of ply with move in front of the line found below it.
    void UpdatePv(int ply, int move);
    // Makes a candidate; false (and taken back) when it leaves the mover in check.
    bool MakeLegal(int move, unsigned& captured);
    void CheckLimits();
    void ArmLimits(int64_t from);
    void Report(int depth, int score, int bound, const int* pv, int pvLength, int multiPv);
    // Of the line the root has just found.
    void Report(int depth, int score, int bound, int multiPv)
    {
        Report(depth, score, bound, m_Pv[0], m_PvLength[0], multiPv);
    }
    void Store(uint64_t key, int depth, int score, int flag, int move, int ply);

    std::shared_ptr<TTranspositionTable> m_Table;
    bool m_Helper = false;
    uint8_t m_Age = 0; // the table's age for this search
    int m_Killers[kMaxPly][2] = {};
    int m_History[256][256] = {};
    int m_CounterMoves[256][256] = {}; // the reply that refuted a move, by the move's squares
    int m_MoveAt[kMaxPly] = {}; // the move made at each ply of the current line (0: null move)
    int m_EvalAt[kMaxPly] = {}; // the static evaluation at each ply (when not in check)
    int m_RootDepth = 0;
    int m_RootScore = 0;
    int m_Pv[kMaxPly][kMaxPly] = {};
    int m_PvLength[kMaxPly] = {};

    TEngineBoard* m_Board = nullptr;
    TSearchLimits m_Limits;
    int64_t m_Start = 0;
    int64_t m_LastCurrMove = 0;
    int64_t m_SoftMs = -1;
    int64_t m_HardMs = -1;
    int64_t m_LimitsFrom = 0;
    bool m_LimitsArmed = false;
    bool m_Abort = false;
    int m_CompletedDepth = 0;
    uint64_t m_Nodes = 0;
    std::vector<int> m_RootMoves;
    int m_RootBest = 0;

    std::atomic<bool> m_StopRequested {false};
    std::atomic<bool> m_PonderHitRequested {false};
};
