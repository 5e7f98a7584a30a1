#include "Search.h"

#include "Evaluation.h"

#include "rules/ccMoveGen.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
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
{
    size_t size = 1;
    while (size * 2 <= ttEntries)
        size *= 2;
    m_Table.assign(size, TEntry {});
}

void TSearch::Clear()
{
    std::fill(m_Table.begin(), m_Table.end(), TEntry {});
    std::memset(m_Killers, 0, sizeof m_Killers);
    std::memset(m_History, 0, sizeof m_History);
}

void TSearch::Prepare()
{
    m_StopRequested.store(false);
    m_PonderHitRequested.store(false);
}

// Transposition table

TSearch::TEntry* TSearch::Probe(uint64_t key)
{
    TEntry& e = m_Table[key & (m_Table.size() - 1)];
    return e.Flag != kNone && e.Key == key ? &e : nullptr;
}

void TSearch::Store(uint64_t key, int depth, int score, int flag, int move, int ply)
{
    TEntry& e = m_Table[key & (m_Table.size() - 1)];
    if (e.Flag != kNone && e.Key == key && e.Depth > depth && flag != kExact)
        return; // keep a deeper answer for the same position
    // Mate scores are stored as distances from this node, not from the root.
    if (score > kMateBound)
        score += ply;
    else if (score < -kMateBound)
        score -= ply;
    e = TEntry {key, static_cast<int16_t>(score), static_cast<int16_t>(depth), static_cast<uint16_t>(move),
        static_cast<uint8_t>(flag)};
}

// Limits

void TSearch::ArmLimits(int64_t from)
{
    m_LimitsFrom = from;
    m_LimitsArmed = !m_Limits.Infinite;
    m_SoftMs = m_HardMs = -1;
    if (m_Limits.MoveTimeMs >= 0) {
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
    const int64_t alloc = std::max<int64_t>(5, std::min(remaining / 30 + inc / 2, remaining / 4 + inc / 4));
    m_SoftMs = alloc;
    m_HardMs = std::max<int64_t>(alloc, std::min(3 * alloc, remaining / 3));
}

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
    if (m_Limits.Depth > 0 && m_CompletedDepth >= m_Limits.Depth)
        m_Abort = true;
    else if (m_HardMs >= 0 && now - m_LimitsFrom >= m_HardMs)
        m_Abort = true;
}

// Reports

void TSearch::Report(int depth, int score, int bound)
{
    if (!OnInfo)
        return;
    TSearchInfo info;
    info.Depth = depth;
    if (score > kMateBound || score < -kMateBound) {
        const int moves = (kMateScore - std::abs(score) + 1) / 2;
        info.Score = {true, score > 0 ? moves : -moves};
    } else {
        info.Score = {false, score};
    }
    info.Bound = bound == kLower ? TScoreBound::Lower : bound == kUpper ? TScoreBound::Upper : TScoreBound::Exact;
    info.TimeMs = Now() - m_Start;
    info.Nodes = m_Nodes;
    info.Pv.assign(m_Pv[0], m_Pv[0] + m_PvLength[0]);
    OnInfo(info);
}

// Move ordering

void TSearch::OrderMoves(int* moves, int* scores, int n, int hashMove, int ply) const
{
    const uint8_t* squares = m_Board->Pos.m_Squares.data();
    for (int i = 0; i < n; ++i) {
        const int m = moves[i];
        const int victim = squares[DstOf(m)];
        if (m == hashMove)
            scores[i] = 1 << 30;
        else if (victim)
            scores[i] = (1 << 24) + KindValue(PieceKind(victim)) * 16 - KindValue(PieceKind(squares[SrcOf(m)])) / 16;
        else if (ply < kMaxPly && m == m_Killers[ply][0])
            scores[i] = (1 << 23) + 1;
        else if (ply < kMaxPly && m == m_Killers[ply][1])
            scores[i] = 1 << 23;
        else
            scores[i] = m_History[SrcOf(m)][DstOf(m)];
    }
}

namespace {

// Brings the best remaining move to position i.
void PickNext(int* moves, int* scores, int i, int n)
{
    int best = i;
    for (int j = i + 1; j < n; ++j)
        if (scores[j] > scores[best])
            best = j;
    std::swap(moves[i], moves[best]);
    std::swap(scores[i], scores[best]);
}

} // namespace

// Searching

void TSearch::UpdatePv(int ply, int move)
{
    m_Pv[ply][ply] = move;
    for (int j = ply + 1; j < m_PvLength[ply + 1]; ++j)
        m_Pv[ply][j] = m_Pv[ply + 1][j];
    m_PvLength[ply] = std::max(ply + 1, m_PvLength[ply + 1]);
}

bool TSearch::MakeLegal(int move, unsigned& captured)
{
    captured = m_Board->Make(move);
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
    if (!limits.Ponder)
        ArmLimits(m_Start);
    std::memset(m_Killers, 0, sizeof m_Killers);
    for (auto& row : m_History)
        for (int& h : row)
            h /= 8;

    m_RootMoves = GenerateLegalMoves(board.Pos);
    TSearchResult result;
    std::vector<int> bestPv;
    if (!m_RootMoves.empty()) {
        m_RootBest = m_RootMoves.front();
        bestPv = {m_RootBest};
        int previous = 0;
        for (int depth = 1; depth <= kMaxIterations; ++depth) {
            int score;
            if (depth >= 5) {
                int delta = 40;
                int alpha = std::max(-kInfinity, previous - delta), beta = std::min(kInfinity, previous + delta);
                for (;;) {
                    score = Root(depth, alpha, beta);
                    if (m_Abort)
                        break;
                    if (score <= alpha) {
                        Report(depth, score, kUpper);
                        alpha = std::max(-kInfinity, score - delta);
                    } else if (score >= beta) {
                        Report(depth, score, kLower);
                        beta = std::min(kInfinity, score + delta);
                        if (m_PvLength[0] > 0)
                            bestPv.assign(m_Pv[0], m_Pv[0] + m_PvLength[0]);
                    } else {
                        break;
                    }
                    delta *= 2;
                }
            } else {
                score = Root(depth, -kInfinity, kInfinity);
            }
            if (m_Abort) {
                // A better first move found in the unfinished iteration still counts.
                if (m_PvLength[0] > 0 && m_Pv[0][0] == m_RootBest)
                    bestPv.assign(m_Pv[0], m_Pv[0] + m_PvLength[0]);
                break;
            }
            previous = score;
            m_CompletedDepth = depth;
            bestPv.assign(m_Pv[0], m_Pv[0] + m_PvLength[0]);
            Report(depth, score, kExact);

            if (std::abs(score) > kMateBound && kMateScore - std::abs(score) <= depth)
                break; // a mate within the searched depth: deeper search cannot change it
            if (m_LimitsArmed) {
                if (m_Limits.Depth > 0 && depth >= m_Limits.Depth)
                    break;
                const int64_t used = Now() - m_LimitsFrom;
                if (m_Limits.MoveTimeMs < 0 && m_SoftMs >= 0 && used >= m_SoftMs * 6 / 10)
                    break;
                if (m_SoftMs >= 0 && m_RootMoves.size() == 1)
                    break;
            }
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

int TSearch::Root(int depth, int alpha, int beta)
{
    // The best move of the last iteration is searched first.
    auto it = std::find(m_RootMoves.begin(), m_RootMoves.end(), m_RootBest);
    if (it != m_RootMoves.end())
        std::rotate(m_RootMoves.begin(), it, it + 1);

    m_PvLength[0] = 0;
    int best = -kInfinity;
    const int total = static_cast<int>(m_RootMoves.size());
    for (int i = 0; i < total; ++i) {
        const int move = m_RootMoves[i];
        if (OnCurrentMove) {
            const int64_t now = Now();
            if (now - m_Start > 1000 && now - m_LastCurrMove >= 250) {
                m_LastCurrMove = now;
                OnCurrentMove({move, i + 1, total});
            }
        }
        const unsigned captured = m_Board->Make(move);
        int score;
        if (i == 0) {
            score = -AlphaBeta(-beta, -alpha, depth - 1, 1, true);
        } else {
            score = -AlphaBeta(-alpha - 1, -alpha, depth - 1, 1, true);
            if (!m_Abort && score > alpha && score < beta)
                score = -AlphaBeta(-beta, -alpha, depth - 1, 1, true);
        }
        m_Board->Unmake(move, captured);
        if (m_Abort)
            break;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                m_RootBest = move;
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

int TSearch::AlphaBeta(int alpha, int beta, int depth, int ply, bool allowNull)
{
    m_PvLength[ply] = ply;
    if ((++m_Nodes & 1023) == 0)
        CheckLimits();
    if (m_Abort)
        return 0;
    TEngineBoard& board = *m_Board;
    if (board.IsRepetition())
        return 0;
    if (ply >= kMaxPly - 2)
        return board.Evaluate();

    // Neither side can do better than a mate at this distance.
    alpha = std::max(alpha, -kMateScore + ply);
    beta = std::min(beta, kMateScore - ply - 1);
    if (alpha >= beta)
        return alpha;

    const bool inCheck = board.InCheck();
    if (inCheck)
        ++depth;
    if (depth <= 0)
        return Quiesce(alpha, beta, ply);

    const bool pvNode = beta - alpha > 1;
    const uint64_t key = board.Key();
    int hashMove = 0;
    if (const TEntry* e = Probe(key)) {
        hashMove = e->Move;
        if (!pvNode && e->Depth >= depth) {
            int score = e->Score;
            if (score > kMateBound)
                score -= ply;
            else if (score < -kMateBound)
                score += ply;
            if (e->Flag == kExact || (e->Flag == kLower && score >= beta) || (e->Flag == kUpper && score <= alpha))
                return score;
        }
    }

    if (!pvNode && !inCheck && allowNull && depth >= 3 && board.HasPieces() && board.Evaluate() >= beta) {
        const int reduction = depth >= 6 ? 3 : 2;
        board.MakeNull();
        const int score = -AlphaBeta(-beta, -beta + 1, depth - 1 - reduction, ply + 1, false);
        board.UnmakeNull();
        if (m_Abort)
            return 0;
        if (score >= beta)
            return score > kMateBound ? beta : score;
    }

    int moves[kMaxCandidates], scores[kMaxCandidates];
    const int n = GenerateCandidates(board.Pos, moves);
    OrderMoves(moves, scores, n, hashMove, ply);

    const int originalAlpha = alpha;
    int best = -kInfinity, bestMove = 0, legal = 0;
    for (int i = 0; i < n; ++i) {
        PickNext(moves, scores, i, n);
        const int move = moves[i];
        unsigned captured;
        if (!MakeLegal(move, captured))
            continue;
        ++legal;
        int score;
        if (legal == 1) {
            score = -AlphaBeta(-beta, -alpha, depth - 1, ply + 1, true);
        } else {
            const bool quiet = captured == 0;
            int reduction = 0;
            if (legal > 4 && depth >= 3 && quiet && !inCheck && move != m_Killers[ply][0] && move != m_Killers[ply][1]
                && !board.InCheck())
                reduction = legal > 12 && depth >= 5 ? 2 : 1;
            score = -AlphaBeta(-alpha - 1, -alpha, depth - 1 - reduction, ply + 1, true);
            if (!m_Abort && reduction && score > alpha)
                score = -AlphaBeta(-alpha - 1, -alpha, depth - 1, ply + 1, true);
            if (!m_Abort && score > alpha && score < beta)
                score = -AlphaBeta(-beta, -alpha, depth - 1, ply + 1, true);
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
                    if (captured == 0) {
                        if (m_Killers[ply][0] != move) {
                            m_Killers[ply][1] = m_Killers[ply][0];
                            m_Killers[ply][0] = move;
                        }
                        m_History[SrcOf(move)][DstOf(move)] += depth * depth;
                    }
                    break;
                }
            }
        }
    }
    if (legal == 0)
        return -kMateScore + ply; // no legal move loses, in check or not

    Store(key, depth, best, best >= beta ? kLower : best > originalAlpha ? kExact : kUpper, bestMove, ply);
    return best;
}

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
    int best;
    if (inCheck) {
        best = -kMateScore + ply; // every move is tried; none legal is a loss
    } else {
        best = board.Evaluate();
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
