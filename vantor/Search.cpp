/*
 * Chooses a move by iterative deepening: Run calls Root at growing depths, Root calls AlphaBeta
 * for each move, and AlphaBeta hands over to Quiesce when its depth is used up. They all work on
 * the one board in m_Board, so a move made is unmade before its caller returns, even on an abort.
 * Nodes help each other through the transposition table and through the killers, history and
 * counter moves that OrderMoves reads. CheckLimits raises m_Abort, after which the recursion
 * unwinds with scores of 0 that callers must throw away. Prepare has to come before Run, which
 * leaves the stop and ponder-hit flags as it finds them.
 */
#include "Search.h"

#include "Evaluation.h"
#include "Exchange.h"

#include "rules/ccMoveGen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kInfinity = 32000;
constexpr int kMateBound = kMateScore - kMaxPly; // scores beyond are mates
constexpr int kMaxIterations = 64;

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TSearch::TSearch(size_t ttEntries)
    : Now(SteadyMs)
    , m_Table(std::make_shared<TTranspositionTable>(ttEntries))
{
}

// The new table is built aside and swapped in only on success, so a failure leaves the old one in
// use. A search that shared the old table keeps that one until ShareTableOf is called again.
bool TSearch::Resize(size_t entries)
{
    auto table = std::make_shared<TTranspositionTable>(1);
    if (!table->Resize(entries))
        return false;
    m_Table = std::move(table);
    return true;
}

// Marks this search as a helper, so that its Run does not advance the age of the table it now
// shares.
void TSearch::ShareTableOf(const TSearch& main)
{
    m_Table = main.m_Table;
    m_Helper = true;
}

// The table is emptied for every search that shares it, while the ordering data belongs to this
// search alone.
void TSearch::Clear()
{
    m_Table->Clear();
    std::memset(m_Killers, 0, sizeof m_Killers);
    std::memset(m_History, 0, sizeof m_History);
    std::memset(m_CounterMoves, 0, sizeof m_CounterMoves);
}

// Kept apart from Run so that a stop arriving after Prepare but before Run begins is not lost.
void TSearch::Prepare()
{
    m_StopRequested.store(false);
    m_PonderHitRequested.store(false);
}

// Transposition table

void TSearch::Store(uint64_t key, int depth, int score, int flag, int move, int ply)
{
    bool same = false;
    // The slot's present entry decides whether to write. In the same search, a stored depth of 9
    // survives a bound of depth 6 (9 > 8) but not one of depth 7; an exact score is written
    // regardless.
    const TTableEntry e = m_Table->Slot(key, same);
    if (e.Flag != kNone && e.Age == m_Age && e.Depth > depth + 2 && flag != kExact)
        return; // keep a much deeper answer of this search
    if (move == 0 && same)
        move = e.Move; // keep the move an earlier visit found
    // Mate scores are stored as distances from this node, not from the root.
    if (score > kMateBound)
        score += ply;
    else if (score < -kMateBound)
        score -= ply;
    // With the shift above, a mate score of kMateScore - 9 found at ply 5 is stored as kMateScore
    // - 4. AlphaBeta reading it at ply 3 turns it into kMateScore - 7, still four plies from the
    // node.
    m_Table->Store(key,
        TTableEntry {static_cast<int16_t>(score), static_cast<int16_t>(depth), static_cast<uint16_t>(move),
            static_cast<uint8_t>(flag), m_Age});
}

// Limits

void TSearch::ArmLimits(int64_t from)
{
    // Time is counted from here: the start of Run normally, or the moment the ponder hit is
    // noticed, so pondering is not charged to the clock.
    m_LimitsFrom = from;
    m_LimitsArmed = !m_Limits.Infinite;
    m_SoftMs = m_HardMs = -1;
    if (m_Limits.MoveTimeMs >= 0) {
        // The margin is a tenth of the move time, at most 30 ms: 1000 ms gives 970, and 100 ms
        // gives 90.
        const int64_t margin = std::min<int64_t>(30, m_Limits.MoveTimeMs / 10);
        m_HardMs = m_SoftMs = std::max<int64_t>(1, m_Limits.MoveTimeMs - margin);
        return;
    }
    const bool red = m_Board->Pos.m_Side == 0;
    const int64_t clock = red ? m_Limits.WTimeMs : m_Limits.BTimeMs;
    if (clock < 0 && (red ? m_Limits.BTimeMs : m_Limits.WTimeMs) < 0)
        return;
    const int64_t remaining = std::max<int64_t>(0, clock);
    const int64_t inc = std::max<int64_t>(0, red ? m_Limits.WIncSec : m_Limits.BIncSec) * 1000;
    // The soft limit decides whether another iteration starts, the hard one cuts an iteration
    // short. With 60 s left and 1 s increment, the soft limit is min(2000 + 500, 15000 + 250) =
    // 2500 ms and the hard limit min(7500, 20000) = 7500 ms.
    const int64_t alloc = std::max<int64_t>(5, std::min(remaining / 30 + inc / 2, remaining / 4 + inc / 4));
    m_SoftMs = alloc;
    m_HardMs = std::max<int64_t>(alloc, std::min(3 * alloc, remaining / 3));
}

// Runs every 1024 nodes and between iterations. A stop request is obeyed at once, even before the
// limits are armed or the first iteration has ended.
void TSearch::CheckLimits()
{
    if (m_StopRequested.load(std::memory_order_relaxed)) {
        m_Abort = true;
        return;
    }
    const int64_t now = Now();
    if (!m_LimitsArmed && m_Limits.Ponder && m_PonderHitRequested.load(std::memory_order_relaxed))
        ArmLimits(now);
    if (!m_LimitsArmed)
        return;
    // Run checks the depth limit itself between iterations. This test matters after a ponder hit,
    // when the completed depth may already have reached the limit in the middle of a deeper
    // iteration.
    if (m_Limits.Depth > 0 && m_CompletedDepth >= m_Limits.Depth)
        m_Abort = true;
    else if (m_HardMs >= 0 && now - m_LimitsFrom >= m_HardMs && m_CompletedDepth >= 1)
        m_Abort = true; // the first iteration always ends, so that there is a line to answer with
}

// Reports

void TSearch::Report(int depth, int score, int bound, const int* pv, int pvLength, int multiPv)
{
    if (!OnInfo)
        return;
    TSearchInfo info;
    info.Depth = depth;
    info.MultiPv = multiPv;
    if (score > kMateBound || score < -kMateBound) {
        // Turns plies to mate into moves, rounding up: kMateScore - 5 gives (5 + 1) / 2 = 3, and a
        // mate against us in 4 plies gives -2.
        const int moves = (kMateScore - std::abs(score) + 1) / 2;
        info.Score = {true, score > 0 ? moves : -moves};
    } else {
        info.Score = {false, score};
    }
    info.Bound = bound == kLower ? TScoreBound::Lower : bound == kUpper ? TScoreBound::Upper : TScoreBound::Exact;
    info.TimeMs = Now() - m_Start;
    info.Nodes = m_Nodes;
    info.Pv.assign(pv, pv + pvLength);
    OnInfo(info);
}

// Move ordering

namespace {

// Ordering bands, highest first.
constexpr int kHashBand = 1 << 30;
// The cheapest pairing, a king taking a pawn, adds 1600 - 625 = 975, so such captures stay at or
// above the band's base. AlphaBeta and Quiesce rely on that when they compare a score with this
// constant.
constexpr int kGoodCaptureBand = 1 << 26;
constexpr int kKillerBand = 1 << 25;
// Just under both killer scores, yet far above any history value, which stays within 16384 either
// way. AlphaBeta treats a quiet move scored from here upward as a killer.
constexpr int kCounterBand = (1 << 25) - 2;
constexpr int kBadCaptureBand = -(1 << 26);
constexpr int kHistoryLimit = 1 << 14;

// Late-move reductions by depth and move number, in plies.
struct TReductions {
    // Row and column 0 stay zero, as the logarithm of 0 is not finite. For depth 8 and move 8 the
    // formula gives 0.75 + 4.32 / 2.25 = 2.67, cut to 2; the first move always gets 0.
    int8_t Table[64][64] {};
    TReductions()
    {
        for (int d = 1; d < 64; ++d)
            for (int m = 1; m < 64; ++m)
                Table[d][m] = static_cast<int8_t>(0.75 + std::log(d) * std::log(m) / 2.25);
    }
};

int Reduction(int depth, int moveNumber)
{
    static const TReductions reductions;
    return reductions.Table[std::min(depth, 63)][std::min(moveNumber, 63)];
}

// Moves the value toward bonus, keeping it within the history's limit.
void AddHistory(int& value, int bonus)
{
    // The pull back grows with the value. From 8000, a bonus of 1600 adds 1600 - 781 = 819, and at
    // 16384 it adds nothing. This holds only while the bonus itself stays below the limit;
    // UpdateQuietHistory gives at most 6400.
    value += bonus - value * std::abs(bonus) / kHistoryLimit;
}

} // namespace

void TSearch::OrderMoves(int* moves, int* scores, int n, int hashMove, int ply)
{
    TccPosition& pos = m_Board->Pos;
    const uint8_t* squares = pos.m_Squares.data();
    // After a null move the entry is 0, so there is no counter move. Quiesce passes kMaxPly as the
    // ply, which switches off both killers and counter moves.
    const int previous = ply > 0 && ply < kMaxPly ? m_MoveAt[ply - 1] : 0;
    const int counter = previous ? m_CounterMoves[SrcOf(previous)][DstOf(previous)] : 0;
    for (int i = 0; i < n; ++i) {
        const int m = moves[i];
        const int victim = squares[DstOf(m)];
        if (m == hashMove) {
            scores[i] = kHashBand;
        } else if (victim) {
            const int attacker = squares[SrcOf(m)];
            // The victim's value dominates and the attacker's only breaks ties: a knight taking a
            // rook scores 900 * 16 - 400 / 16 = 14375, a rook taking a rook 14344.
            const int order = KindValue(PieceKind(victim)) * 16 - ExchangeValue(attacker) / 16;
            // Taking something at least as valuable cannot lose material, so the costlier exchange
            // is played out only when the attacker is worth more than its victim.
            const bool safe = ExchangeValue(victim) >= ExchangeValue(attacker) || StaticExchange(pos, m) >= 0;
            scores[i] = (safe ? kGoodCaptureBand : kBadCaptureBand) + order;
        } else if (ply < kMaxPly && m == m_Killers[ply][0]) {
            scores[i] = kKillerBand + 1;
        } else if (ply < kMaxPly && m == m_Killers[ply][1]) {
            scores[i] = kKillerBand;
        } else if (m == counter) {
            scores[i] = kCounterBand;
        } else {
            scores[i] = m_History[SrcOf(m)][DstOf(m)];
        }
    }
}

void TSearch::UpdateQuietHistory(int move, int ply, int depth, const int* tried, int triedCount)
{
    // Deeper cutoffs count for more: depth 5 gives 25 * 16 = 400, and from depth 20 on the bonus
    // stays at 6400. Quiet moves tried before the cutoff lose the same amount.
    const int bonus = std::min(depth * depth, 400) * 16;
    AddHistory(m_History[SrcOf(move)][DstOf(move)], bonus);
    for (int i = 0; i < triedCount; ++i)
        if (tried[i] != move)
            AddHistory(m_History[SrcOf(tried[i])][DstOf(tried[i])], -bonus);
    // The test keeps the two killers of a ply different from each other; otherwise a repeated move
    // would push out the second one.
    if (ply < kMaxPly && m_Killers[ply][0] != move) {
        m_Killers[ply][1] = m_Killers[ply][0];
        m_Killers[ply][0] = move;
    }
    const int previous = ply > 0 ? m_MoveAt[ply - 1] : 0;
    if (previous)
        m_CounterMoves[SrcOf(previous)][DstOf(previous)] = move;
}

namespace {

// Brings the best remaining move to position i.
void PickNext(int* moves, int* scores, int i, int n)
{
    // One step of a selection sort. Callers go through i in rising order and often stop at a
    // cutoff, so the rest of the list need never be sorted.
    int best = i;
    for (int j = i + 1; j < n; ++j)
        if (scores[j] > scores[best])
            best = j;
    std::swap(moves[i], moves[best]);
    std::swap(scores[i], scores[best]);
}

bool IsMateScore(int score)
{
    return score > kMateBound || score < -kMateBound;
}

// A line of the root: its score and its moves.
struct TRootLine {
    int Score = 0;
    std::vector<int> Pv;
};

} // namespace

// Searching

void TSearch::UpdatePv(int ply, int move)
{
    // Row ply holds the line from index ply up to, but not including, m_PvLength[ply], which is an
    // end index and not a count. The child's row must be copied before a sibling's search
    // overwrites it.
    m_Pv[ply][ply] = move;
    for (int j = ply + 1; j < m_PvLength[ply + 1]; ++j)
        m_Pv[ply][j] = m_Pv[ply + 1][j];
    m_PvLength[ply] = std::max(ply + 1, m_PvLength[ply + 1]);
}

// On true the move stays made and the caller must unmake it with the captured value; on false the
// board is already restored.
bool TSearch::MakeLegal(int move, unsigned& captured)
{
    captured = m_Board->Make(move);
    // The table entry of the new position is wanted soon: start fetching it now.
    m_Table->Prefetch(m_Board->Key());
    // Make has passed the turn to the opponent, so 1 - m_Side is the side that just moved and must
    // not have left its king in check.
    if (!m_Board->Pos.IsInCheck(1 - m_Board->Pos.m_Side))
        return true;
    m_Board->Unmake(move, captured);
    return false;
}

TSearchResult TSearch::Run(TEngineBoard& board, const TSearchLimits& limits)
{
    m_Board = &board;
    m_Limits = limits;
    m_Nodes = 0;
    m_Start = m_LastCurrMove = Now();
    m_Abort = false;
    m_CompletedDepth = 0;
    m_LimitsArmed = false;
    m_SoftMs = m_HardMs = -1;
    // The table's entries of earlier searches give way first; helpers take the main search's age.
    if (!m_Helper)
        m_Table->NextAge();
    m_Age = m_Table->Age();
    if (!limits.Ponder)
        ArmLimits(m_Start);
    // Killers belong to plies counted from the old root, so they are dropped. History is only
    // halved: it still orders the first iterations, but new results soon outweigh it.
    std::memset(m_Killers, 0, sizeof m_Killers);
    for (auto& row : m_History)
        for (int& h : row)
            h /= 2;

    // These moves are fully legal, which is why Root can make them without MakeLegal's check.
    m_RootMoves = GenerateLegalMoves(board.Pos);
    // Only the moves asked for, when any of them is legal.
    if (!limits.SearchMoves.empty()) {
        std::vector<int> chosen;
        for (int m : m_RootMoves)
            if (std::find(limits.SearchMoves.begin(), limits.SearchMoves.end(), m) != limits.SearchMoves.end())
                chosen.push_back(m);
        if (!chosen.empty())
            m_RootMoves = std::move(chosen);
    }
    // The inner max keeps the clamp's upper bound at 1 when there are no legal moves at all.
    const int lineCount = std::clamp(limits.MultiPv, 1, std::max(1, static_cast<int>(m_RootMoves.size())));
    const bool multi = lineCount > 1;
    TSearchResult result;
    std::vector<int> bestPv;
    if (!m_RootMoves.empty()) {
        m_RootBest = m_RootMoves.front();
        bestPv = {m_RootBest};
        // The lines of the last finished iteration, best first, and those of the
        // iteration under way, in the order they were found. With several lines
        // the root moves begin with the first moves of the lines found so far.
        std::vector<TRootLine> lines(lineCount), current;
        for (int depth = 1; depth <= kMaxIterations; ++depth) {
            m_RootDepth = depth;
            current.clear();
            for (int k = 0; k < lineCount; ++k) {
                const int multiPv = multi ? k + 1 : 0;
                // The best move not yet taken by a line of this iteration goes first.
                if (multi)
                    m_RootBest = m_RootMoves[k];
                int score;
                if (depth >= 5) {
                    const int previous = lines[k].Score;
                    // Searches a narrow window around the line's last score, widening it on each
                    // miss. From 50 the window is 20 to 80; a score of 85 moves beta to 115, and
                    // delta grows from 30 to 55 for the next miss.
                    int delta = 30;
                    int alpha = std::max(-kInfinity, previous - delta), beta = std::min(kInfinity, previous + delta);
                    for (;;) {
                        score = Root(depth, alpha, beta, k);
                        if (m_Abort)
                            break;
                        if (score <= alpha) {
                            Report(depth, score, kUpper, multiPv);
                            beta = (alpha + beta) / 2;
                            alpha = std::max(-kInfinity, score - delta);
                        } else if (score >= beta) {
                            Report(depth, score, kLower, multiPv);
                            beta = std::min(kInfinity, score + delta);
                            // A move that beat the window is remembered at once, so that an abort
                            // during the wider search can still answer with it.
                            if (k == 0 && m_PvLength[0] > 0)
                                bestPv.assign(m_Pv[0], m_Pv[0] + m_PvLength[0]);
                        } else {
                            break;
                        }
                        delta += delta / 2 + 10;
                    }
                } else {
                    score = Root(depth, -kInfinity, kInfinity, k);
                }
                if (m_Abort)
                    break;
                current.push_back({score, std::vector<int>(m_Pv[0], m_Pv[0] + m_PvLength[0])});
                if (multi) {
                    // The line's move is left out of the lines after it.
                    const auto it = std::find(m_RootMoves.begin() + k, m_RootMoves.end(), m_RootBest);
                    std::rotate(m_RootMoves.begin() + k, it, it + 1);
                }
            }
            if (m_Abort) {
                if (current.empty()) {
                    // A line the unfinished iteration found is played, and said first:
                    // the answer is always the line of the last report.
                    if (m_PvLength[0] > 0) {
                        bestPv.assign(m_Pv[0], m_Pv[0] + m_PvLength[0]);
                        Report(depth, m_RootScore, kLower, multi ? 1 : 0);
                    }
                } else {
                    // The lines this depth finished stand, the best of them played;
                    // the unfinished one is left out.
                    std::stable_sort(current.begin(), current.end(),
                        [](const TRootLine& a, const TRootLine& b) { return a.Score > b.Score; });
                    bestPv = current.front().Pv;
                    for (size_t r = 0; r < current.size(); ++r)
                        Report(depth, current[r].Score, kExact, current[r].Pv.data(),
                            static_cast<int>(current[r].Pv.size()), static_cast<int>(r) + 1);
                }
                break;
            }
            if (multi) {
                // Best first; the next iteration searches the lines in this order.
                std::stable_sort(current.begin(), current.end(),
                    [](const TRootLine& a, const TRootLine& b) { return a.Score > b.Score; });
                // The first lineCount places already hold exactly these moves, so writing them
                // back in sorted order neither loses nor doubles a root move.
                for (int k = 0; k < lineCount; ++k)
                    m_RootMoves[k] = current[k].Pv.front();
            }
            lines.swap(current);
            // Once this is at least 1, the hard time limit may abort the search.
            m_CompletedDepth = depth;
            bestPv = lines.front().Pv;
            for (int k = 0; k < lineCount; ++k)
                Report(depth, lines[k].Score, kExact, lines[k].Pv.data(), static_cast<int>(lines[k].Pv.size()),
                    multi ? k + 1 : 0);

            // Mates within the searched depth: deeper search cannot change them.
            const bool settled = std::all_of(lines.begin(), lines.end(), [depth](const TRootLine& l) {
                return IsMateScore(l.Score) && kMateScore - std::abs(l.Score) <= depth;
            });
            if (settled)
                break;
            if (m_LimitsArmed) {
                if (m_Limits.Depth > 0 && depth >= m_Limits.Depth)
                    break;
                const int64_t used = Now() - m_LimitsFrom;
                // A new iteration is not begun after 60 percent of the soft limit, 1500 of 2500
                // ms, since it would probably not finish. A fixed move time is used in full
                // instead.
                if (m_Limits.MoveTimeMs < 0 && m_SoftMs >= 0 && used >= m_SoftMs * 6 / 10)
                    break;
                if (m_SoftMs >= 0 && m_RootMoves.size() == 1)
                    break;
            }
            // Short iterations can end before the node counter reaches a check, so the limits are
            // looked at here too.
            CheckLimits();
            if (m_Abort)
                break;
        }
        result.BestMove = bestPv.empty() ? m_RootBest : bestPv.front();
        if (bestPv.size() >= 2)
            result.PonderMove = bestPv[1];
    }

    // A ponder or infinite search answers only when told.
    while (!m_StopRequested.load() && (limits.Infinite || (limits.Ponder && !m_PonderHitRequested.load())))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return result;
}

// Searches the root moves from index first on, leaving out those that earlier lines have taken.
// The score returned may lie outside the window, and Run uses it to place the next one.
int TSearch::Root(int depth, int alpha, int beta, int first)
{
    // The best move of the last iteration is searched first.
    auto it = std::find(m_RootMoves.begin() + first, m_RootMoves.end(), m_RootBest);
    if (it != m_RootMoves.end())
        std::rotate(m_RootMoves.begin() + first, it, it + 1);

    // Stays 0 unless some move beats alpha, which tells Run whether this call found a line.
    m_PvLength[0] = 0;
    int best = -kInfinity;
    const int total = static_cast<int>(m_RootMoves.size()) - first;
    for (int i = 0; i < total; ++i) {
        const int move = m_RootMoves[first + i];
        if (OnCurrentMove) {
            const int64_t now = Now();
            if (now - m_Start > 1000 && now - m_LastCurrMove >= 250) {
                m_LastCurrMove = now;
                OnCurrentMove({move, i + 1, total});
            }
        }
        m_MoveAt[0] = move;
        const unsigned captured = m_Board->Make(move);
        int score;
        if (i == 0) {
            score = -AlphaBeta(-beta, -alpha, depth - 1, 1, true, false);
        } else {
            int reduction = 0;
            // Only late quiet moves that give no check are reduced, and less than in AlphaBeta:
            // depth 10 and the 20th move give 3 - 2 = 1 ply.
            if (depth >= 5 && i >= 5 && captured == 0 && !m_Board->InCheck())
                reduction = std::max(0, Reduction(depth, i + 1) - 2);
            // Later moves need only be shown to be no better than alpha, so a window of one point
            // is enough. A reduced search that beats alpha is repeated at full depth, and one
            // inside the window again with the full window.
            score = -AlphaBeta(-alpha - 1, -alpha, depth - 1 - reduction, 1, true, true);
            if (!m_Abort && reduction && score > alpha)
                score = -AlphaBeta(-alpha - 1, -alpha, depth - 1, 1, true, true);
            if (!m_Abort && score > alpha && score < beta)
                score = -AlphaBeta(-beta, -alpha, depth - 1, 1, true, false);
        }
        m_Board->Unmake(move, captured);
        // The unfinished move's score is dropped, but m_RootBest and the line from moves finished
        // earlier in this call remain for Run.
        if (m_Abort)
            break;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                m_RootBest = move;
                m_RootScore = score;
                m_Pv[0][0] = move;
                std::memcpy(&m_Pv[0][1], &m_Pv[1][1], sizeof(int) * (m_PvLength[1] > 1 ? m_PvLength[1] - 1 : 0));
                m_PvLength[0] = m_PvLength[1] > 1 ? m_PvLength[1] : 1;
                if (score >= beta)
                    break;
            }
        }
    }
    return best;
}

// Scores are from the side to move's view, and callers negate them. cutNode marks a node expected
// to fail high, which makes its later moves reduce more. Depth 0 or less goes to Quiesce unless
// the check extension lifts it.
int TSearch::AlphaBeta(int alpha, int beta, int depth, int ply, bool allowNull, bool cutNode)
{
    m_PvLength[ply] = ply;
    if ((++m_Nodes & 1023) == 0)
        CheckLimits();
    if (m_Abort)
        return 0;
    TEngineBoard& board = *m_Board;
    // Settled before the table is probed, so a stored score cannot hide a repetition on the
    // current path.
    switch (board.Repetition()) {
    case TEngineBoard::TRepetition::None:
        break;
    case TEngineBoard::TRepetition::Draw:
        return 0;
    case TEngineBoard::TRepetition::SideToMoveWins:
        return kMateScore - ply;
    case TEngineBoard::TRepetition::SideToMoveLoses:
        return -kMateScore + ply;
    }
    if (ply >= kMaxPly - 2)
        return board.Evaluate();

    // Neither side can do better than a mate at this distance.
    alpha = std::max(alpha, -kMateScore + ply);
    // The fastest win is to mate with this very move: the child returns -kMateScore + ply + 1,
    // which is kMateScore - ply - 1 here.
    beta = std::min(beta, kMateScore - ply - 1);
    if (alpha >= beta)
        return alpha;

    const bool inCheck = board.InCheck();
    // Checks are looked through, but not without end.
    if (inCheck && ply < 2 * m_RootDepth + 4)
        ++depth;
    if (depth <= 0)
        return Quiesce(alpha, beta, ply);

    const bool pvNode = beta - alpha > 1;
    const uint64_t key = board.Key();
    int hashMove = 0;
    if (TTableEntry e; m_Table->Probe(key, e)) {
        hashMove = e.Move;
        // Nodes on the main line take only the move from the table, since returning a stored score
        // would cut the reported line short.
        if (!pvNode && e.Depth >= depth) {
            int score = e.Score;
            if (score > kMateBound)
                score -= ply;
            else if (score < -kMateBound)
                score += ply;
            if (e.Flag == kExact || (e.Flag == kLower && score >= beta) || (e.Flag == kUpper && score <= alpha))
                return score;
        }
    }

    const int eval = inCheck ? -kInfinity : board.Evaluate();
    m_EvalAt[ply] = eval;
    // Compares with the same side's evaluation two plies earlier. If that node was in check it
    // holds -kInfinity, so the position counts as improving.
    const bool improving = !inCheck && ply >= 2 && eval > m_EvalAt[ply - 2];

    if (!pvNode && !inCheck && !IsMateScore(beta)) {
        // Reverse futility: far enough above beta that a shallow search will not fall back.
        if (depth <= 6 && eval - (90 - 30 * improving) * depth >= beta)
            return eval;
        // Null move: passing still holds beta, so a real move will too.
        if (allowNull && depth >= 2 && eval >= beta && board.HasPieces()) {
            // At depth 12 and 450 above beta, r is 3 + 3 + 2 = 8, so the reply is searched to
            // depth 3. Passing null as not allowed below prevents two passes in a row.
            const int r = 3 + depth / 4 + std::min(2, (eval - beta) / 200);
            m_MoveAt[ply] = 0;
            board.MakeNull();
            int score = -AlphaBeta(-beta, -beta + 1, depth - 1 - r, ply + 1, false, !cutNode);
            board.UnmakeNull();
            if (m_Abort)
                return 0;
            if (score >= beta) {
                // A mate seen after a pass is not proven for real moves, so only beta is claimed.
                if (IsMateScore(score))
                    score = beta;
                // Deep down, or with few pieces left, the pass is checked by a real search.
                if (depth < 10)
                    return score;
                const int verified = AlphaBeta(beta - 1, beta, depth - r, ply, false, false);
                if (m_Abort)
                    return 0;
                if (verified >= beta)
                    return score;
            }
        }
    }

    // Without a move from the table, a reduced search stands in for the ordering it would give.
    if (hashMove == 0 && depth >= 4 && (pvNode || cutNode))
        --depth;

    int moves[kMaxCandidates], scores[kMaxCandidates];
    const int n = GenerateCandidates(board.Pos, moves);
    OrderMoves(moves, scores, n, hashMove, ply);

    const int originalAlpha = alpha;
    int best = -kInfinity, bestMove = 0, legal = 0;
    int quiets[kMaxCandidates];
    int quietCount = 0;
    for (int i = 0; i < n; ++i) {
        PickNext(moves, scores, i, n);
        const int move = moves[i];
        const bool capture = board.Pos.m_Squares[DstOf(move)] != 0;
        // Covers both killers and the counter move, which share the scores from kCounterBand up.
        const bool killer = scores[i] >= kCounterBand && !capture && move != hashMove;

        // Captures that lose too much for what this depth can win back.
        const bool mayPrune = !pvNode && !inCheck && legal > 0 && best > -kMateBound;
        // At depth 3 a capture losing more than 360 is skipped. The score is tested first, so the
        // exchange is replayed only for captures already ordered as losing.
        if (mayPrune && capture && depth <= 6 && scores[i] < kGoodCaptureBand
            && StaticExchange(board.Pos, move) < -120 * depth)
            continue;

        m_MoveAt[ply] = move;
        unsigned captured;
        if (!MakeLegal(move, captured))
            continue;
        ++legal;
        // The turn has passed, so this asks whether the opponent is now in check. mayPrune was set
        // before legal was raised, so the first legal move is always searched.
        const bool givesCheck = board.InCheck();
        // Quiet moves that cannot matter, once one move has saved the node from
        // being mated: late in the list, or far below alpha. Checks are kept.
        if (mayPrune && !capture && !givesCheck && move != hashMove
            && ((depth <= 8 && quietCount >= (3 + depth * depth) / (2 - improving))
                || (depth <= 6 && !killer && eval + 100 + 100 * depth <= alpha))) {
            // At depth 4 this begins after (3 + 16) / 2 = 9 quiet moves, or 19 when improving. A
            // pruned move stays counted in legal, so the node is not mistaken for one without
            // moves.
            board.Unmake(move, captured);
            continue;
        }
        int score;
        if (legal == 1) {
            score = -AlphaBeta(-beta, -alpha, depth - 1, ply + 1, true, !pvNode && !cutNode);
        } else {
            int reduction = 0;
            if (depth >= 3 && !givesCheck && !inCheck && (!capture || scores[i] < kGoodCaptureBand)) {
                reduction = Reduction(depth, legal);
                if (pvNode)
                    --reduction;
                if (killer)
                    --reduction;
                if (cutNode)
                    ++reduction;
                if (!improving)
                    ++reduction;
                // History moves the reduction by at most two plies either way, as 16384 / 6000 is
                // 2.
                if (!capture)
                    reduction -= m_History[SrcOf(move)][DstOf(move)] / 6000;
                // The upper end leaves the reduced search a depth of at least 1, so it does not
                // drop straight into Quiesce.
                reduction = std::clamp(reduction, 0, depth - 2);
            }
            score = -AlphaBeta(-alpha - 1, -alpha, depth - 1 - reduction, ply + 1, true, true);
            if (!m_Abort && reduction && score > alpha)
                score = -AlphaBeta(-alpha - 1, -alpha, depth - 1, ply + 1, true, !cutNode);
            if (!m_Abort && pvNode && score > alpha && score < beta)
                score = -AlphaBeta(-beta, -alpha, depth - 1, ply + 1, true, false);
        }
        board.Unmake(move, captured);
        if (m_Abort)
            return 0;
        if (score > best) {
            best = score;
            bestMove = move;
            if (score > alpha) {
                alpha = score;
                UpdatePv(ply, move);
                if (score >= beta) {
                    if (!capture)
                        UpdateQuietHistory(move, ply, depth, quiets, quietCount);
                    break;
                }
            }
        }
        if (!capture)
            quiets[quietCount++] = move;
    }
    if (legal == 0)
        return -kMateScore + ply; // no legal move loses, in check or not

    // Alpha has risen during the loop, so only the original value tells an exact score from an
    // upper bound. The depth stored includes the check extension and the reduction for a missing
    // table move.
    Store(key, depth, best, best >= beta ? kLower : best > originalAlpha ? kExact : kUpper, bestMove, ply);
    return best;
}

// Follows captures until the position is quiet, so that a piece left hanging does not distort the
// evaluation. In check it tries every candidate instead, as standing still is no option there.
int TSearch::Quiesce(int alpha, int beta, int ply)
{
    m_PvLength[ply] = ply;
    if ((++m_Nodes & 1023) == 0)
        CheckLimits();
    if (m_Abort)
        return 0;
    TEngineBoard& board = *m_Board;
    if (ply >= kMaxPly - 2)
        return board.Evaluate();

    const bool inCheck = board.InCheck();
    int best, standPat = 0;
    if (inCheck) {
        best = -kMateScore + ply; // every move is tried; none legal is a loss
    } else {
        // The side to move need not capture, so the plain evaluation is a floor for the score.
        standPat = best = board.Evaluate();
        if (best >= beta)
            return best;
        alpha = std::max(alpha, best);
    }

    int moves[kMaxCandidates], scores[kMaxCandidates];
    const int n = GenerateCandidates(board.Pos, moves, !inCheck);
    OrderMoves(moves, scores, n, 0, kMaxPly);
    for (int i = 0; i < n; ++i) {
        PickNext(moves, scores, i, n);
        const int move = moves[i];
        if (!inCheck) {
            // A capture that loses material, or cannot lift the score to alpha, is left out.
            if (scores[i] < kGoodCaptureBand)
                continue;
            const int victim = board.Pos.m_Squares[DstOf(move)];
            // The 150 allows for gains beyond material. With standPat 0 and alpha 700, taking a
            // cannon reaches at most 600 and is skipped, while taking a rook reaches 1050 and is
            // tried.
            if (standPat + KindValue(PieceKind(victim)) + 150 <= alpha)
                continue;
        }
        unsigned captured;
        if (!MakeLegal(move, captured))
            continue;
        const int score = -Quiesce(-beta, -alpha, ply + 1);
        board.Unmake(move, captured);
        if (m_Abort)
            return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                UpdatePv(ply, move);
                if (score >= beta)
                    break;
            }
        }
    }
    return best;
}
