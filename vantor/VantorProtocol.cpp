/*
 * Reads the front end's commands, starts searches on a thread of their own and writes the replies.
 * HandleLine answers isready, stop and ponderhit beside a running search; other commands first
 * stop it and join its thread, so the board, the options and the helpers change only while no
 * search reads them. Go hands the new thread copies of the limits and the board. The search's
 * reports and the final bestmove line come from that thread, and Say's lock keeps them apart from
 * replies.
 */
#include "VantorProtocol.h"

#include "Bench.h"

#include "rules/ccMoveGen.h"

#include <charconv>
#include <sstream>

#ifndef VANTOR_VERSION
#define VANTOR_VERSION "0"
#endif

namespace {

// The transposition table's size in megabytes: the default the engine starts
// with (as many entries as the constructor's default) and the largest it takes.
constexpr int64_t kDefaultHashMb = 16;
constexpr int64_t kMaxHashMb = 4096;
constexpr int64_t kMaxThreads = 64;
constexpr int64_t kMaxMultiPv = 10;

// The keywords of a go command; a searchmoves list ends at the next one.
bool IsGoKeyword(const std::string& w)
{
    for (const char* k : {"searchmoves", "ponder", "wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes",
             "mate", "movetime", "infinite"})
        if (w == k)
            return true;
    return false;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// Takes a number only when it fills the whole text: "12x" is refused, though value is then already
// 12. Callers must look at the result before using value.
bool ToInt(const std::string& text, int64_t& value)
{
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && p == text.data() + text.size();
}

// A board that the engine can play on: ten ranks of nine points, known
// letters, no more pieces of a kind than it has, and both kings.
bool BoardIsSound(const std::string& board)
{
    int ranks = 1, files = 0;
    int count[128] = {};
    for (char c : board) {
        if (c == '/') {
            if (files != 9)
                return false;
            ++ranks;
            files = 0;
        } else if (c >= '1' && c <= '9') {
            // A digit is a run of empty points: "1c5c1" gives 1 + 1 + 5 + 1 + 1 = 9.
            files += c - '0';
        } else if (std::string_view("KABNRCPkabnrcp").find(c) != std::string_view::npos) {
            ++count[static_cast<unsigned char>(c)];
            ++files;
        } else {
            return false;
        }
        if (files > 9)
            return false;
    }
    // No slash follows the last rank, so its width is checked here.
    if (ranks != 10 || files != 9)
        return false;
    // The place in the string picks the limit: 1 at index 0, 5 at index 6, 2 for the rest.
    for (const char* kinds : {"KABNRCP", "kabnrcp"})
        for (int i = 0; i < 7; ++i)
            if (count[static_cast<unsigned char>(kinds[i])] > (i == 0 ? 1 : i == 6 ? 5 : 2))
                return false;
    // The limits above let a missing king through, hence the exact count.
    return count['K'] == 1 && count['k'] == 1;
}

} // namespace

std::string InfoText(const TSearchInfo& info)
{
    TEngineInfo line;
    line.Depth = info.Depth;
    if (info.MultiPv > 0)
        line.MultiPv = info.MultiPv;
    line.Score = info.Score;
    line.Bound = info.Bound;
    line.TimeMs = info.TimeMs;
    line.Nodes = info.Nodes;
    line.Nps = info.Nps();
    line.Pv.emplace();
    for (int move : info.Pv)
        line.Pv->push_back(TccPosition::MoveToIccs(move));
    return WriteInfoLine(line);
}

std::string CurrentMoveText(const TCurrentMove& current)
{
    return "info currmove " + TccPosition::MoveToIccs(current.Move) + " currmovenumber "
        + std::to_string(current.Number) + " totalmovenumber " + std::to_string(current.Total);
}

std::string BestMoveText(const TSearchResult& result)
{
    if (result.BestMove == 0)
        return "bestmove";
    std::string s = "bestmove " + TccPosition::MoveToIccs(result.BestMove);
    if (result.PonderMove != 0)
        s += " ponder " + TccPosition::MoveToIccs(result.PonderMove);
    return s;
}

TVantorProtocol::TVantorProtocol(
    std::function<void(const std::string&)> output, size_t ttEntries, std::function<int64_t()> now)
    : m_Output(std::move(output))
    , m_Search(std::make_unique<TSearch>(ttEntries))
{
    // Both callbacks hold this, which must outlive the search thread. Helpers are given none when
    // they are made.
    m_Search->OnInfo = [this](const TSearchInfo& info) { Say(InfoText(info)); };
    m_Search->OnCurrentMove = [this](const TCurrentMove& current) { Say(CurrentMoveText(current)); };
    if (now)
        m_Search->Now = std::move(now);
    TccPosition start;
    m_Board.SetPosition(start);
}

TVantorProtocol::~TVantorProtocol()
{
    // A std::thread destroyed while joinable ends the program, and the search still uses the
    // members.
    StopSearch();
}

void TVantorProtocol::Say(const std::string& line)
{
    // The output function runs under this lock, which is not recursive: it must not call back into
    // anything that says a line.
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    m_Output(line);
}

void TVantorProtocol::WaitForSearch()
{
    // Asks for no stop: an endless search keeps the caller here until something else stops it.
    if (m_Thread.joinable())
        m_Thread.join();
}

void TVantorProtocol::StopSearch()
{
    // A finished thread stays joinable until joined, so this also tidies up after a search that
    // ended by itself. The join returns after bestmove has been said, which keeps that line ahead
    // of the next command's reply.
    if (m_Thread.joinable()) {
        m_Search->Stop();
        m_Thread.join();
    }
}

bool TVantorProtocol::HandleLine(const std::string& line)
{
    const std::vector<std::string> words = Words(line);
    if (words.empty())
        return true;
    const std::string& command = words[0];

    // Answered at once, also while a search runs.
    if (command == "isready") {
        Say("readyok");
        return true;
    }
    if (command == "stop") {
        m_Search->Stop();
        return true;
    }
    if (command == "ponderhit") {
        m_Search->PonderHit();
        return true;
    }
    if (command == "quit") {
        StopSearch();
        return false;
    }

    // Everything else waits for a running search to end.
    StopSearch();
    if (command == "uci") {
        Say(std::string("id name vantor ") + VANTOR_VERSION);
        Say("id author the Kelmira developers");
        Say("option name Ponder type check default false");
        Say("option name Hash type spin default " + std::to_string(kDefaultHashMb) + " min 1 max "
            + std::to_string(kMaxHashMb));
        Say("option name Threads type spin default 1 min 1 max " + std::to_string(kMaxThreads));
        Say("option name MultiPV type spin default 1 min 1 max " + std::to_string(kMaxMultiPv));
        Say("uciok");
    } else if (command == "setoption") {
        // setoption name NAME value VALUE
        int64_t n = 0;
        // "setoption name Hash value 64" is five words; a name or value with a blank in it makes
        // more and is turned down below.
        const bool named = words.size() == 5 && words[1] == "name" && words[3] == "value";
        if (named && words[2] == "Ponder" && (words[4] == "true" || words[4] == "false"))
            m_Ponder = words[4] == "true";
        else if (named && words[2] == "Hash" && ToInt(words[4], n) && n >= 1 && n <= kMaxHashMb) {
            // For 64 MB this asks for 67108864 / 16 = 4194304 entries. The helpers are tied to the
            // table again whether or not the resize worked.
            if (!m_Search->Resize(static_cast<size_t>(n) * 1024 * 1024 / TSearch::kEntryBytes))
                Say("info string not enough memory for Hash " + words[4] + ", kept as it was");
            for (auto& helper : m_Helpers)
                helper->ShareTableOf(*m_Search);
        } else if (named && words[2] == "Threads" && ToInt(words[4], n) && n >= 1 && n <= kMaxThreads) {
            // 4 threads mean 3 helpers. Shrinking drops the last ones; growing adds null pointers,
            // which the loop fills.
            m_Helpers.resize(static_cast<size_t>(n - 1));
            for (auto& helper : m_Helpers)
                if (!helper) {
                    helper = std::make_unique<TSearch>(1);
                    helper->ShareTableOf(*m_Search);
                }
        } else if (named && words[2] == "MultiPV" && ToInt(words[4], n) && n >= 1 && n <= kMaxMultiPv)
            m_MultiPv = static_cast<int>(n);
        else
            Say("info string unsupported option: " + line);
    } else if (command == "ucinewgame") {
        m_Search->Clear();
        for (auto& helper : m_Helpers)
            helper->Clear();
        TccPosition start;
        m_Board.SetPosition(start);
    } else if (command == "fen") {
        SetPosition(words, 1);
    } else if (command == "position") {
        if (words.size() >= 2 && words[1] == "startpos") {
            // Rewritten as a fen command, so that both forms go through one parser; w[0] is only a
            // filler for first = 1 to skip.
            std::vector<std::string> w = {"fen", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR", "w"};
            w.insert(w.end(), words.begin() + 2, words.end());
            SetPosition(w, 1);
        } else if (words.size() >= 2 && words[1] == "fen") {
            SetPosition(words, 2);
        } else {
            Say("info string invalid position: " + line);
        }
    } else if (command == "go") {
        Go(words);
    } else if (command == "score") {
        Say("score " + std::to_string(m_Board.Evaluate()));
    } else if (command == "bench") {
        Bench();
    } else {
        Say("info string unknown command: " + command);
    }
    return true;
}

// Works on a local board and copies it to m_Board at the very end, so a bad board or an illegal
// move anywhere in the list leaves the old position in force.
void TVantorProtocol::SetPosition(const std::vector<std::string>& words, size_t first)
{
    std::string text;
    for (size_t i = first; i < words.size(); ++i)
        text += " " + words[i];
    if (words.size() < first + 2 || !BoardIsSound(words[first])
        || (words[first + 1] != "w" && words[first + 1] != "b" && words[first + 1] != "r")) {
        Say("info string invalid position:" + text);
        return;
    }
    TccPosition pos;
    pos.LoadFen(words[first] + " " + words[first + 1]);
    TEngineBoard board;
    board.SetPosition(pos);
    size_t i = first + 2;
    while (i < words.size() && words[i] != "moves")
        ++i; // the counters after the side are not needed
    // Steps over "moves". Without that word i is already words.size(), and going one further still
    // skips the loop.
    for (++i; i < words.size(); ++i) {
        const int move = TccPosition::IccsToMove(words[i]);
        if (move == 0 || !board.Pos.IsLegalMove(SrcOf(move), DstOf(move))) {
            Say("info string illegal move " + words[i] + " in position:" + text);
            return;
        }
        board.RecordPlayed(move);
    }
    m_Board = board;
}

void TVantorProtocol::Bench()
{
    // The searches of the bench are the bench's own: the position, the table and
    // the history of the engine's own search are left as they were.
    const std::function<int64_t()> now = m_Search->Now;
    const std::span<const TBenchPosition> positions = BenchPositions();
    // Runs on the caller's thread, so HandleLine does not return until the last position is done.
    const int64_t start = now();
    uint64_t total = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const TBenchPosition& p = positions[i];
        const uint64_t nodes = BenchNodes(p, now);
        total += nodes;
        const std::string which = std::to_string(i + 1) + " of " + std::to_string(positions.size());
        Say("info string bench " + which + " depth " + std::to_string(p.Depth) + " nodes " + std::to_string(nodes));
    }
    const int64_t ms = now() - start;
    Say("Total time (ms): " + std::to_string(ms));
    // 3000000 nodes in 1500 ms give 2000000; 0 ms is counted as 1, which avoids a division by
    // zero.
    Say("Nodes/second: " + std::to_string(ms > 0 ? total * 1000 / static_cast<uint64_t>(ms) : total * 1000));
    Say("Nodes searched: " + std::to_string(total));
}

void TVantorProtocol::Go(const std::vector<std::string>& words)
{
    TSearchLimits limits;
    limits.MultiPv = m_MultiPv;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        int64_t value = 0;
        // A word that needs a number but has none after it ends in the ignored message. So does
        // movestogo, and its number is then reported as a word of its own.
        const bool hasValue = i + 1 < words.size() && ToInt(words[i + 1], value);
        // Depth is held to 1..64, as 0 would mean no limit, and a negative movetime becomes 0, as
        // below 0 means not given.
        if (w == "infinite")
            limits.Infinite = true;
        else if (w == "ponder")
            limits.Ponder = true;
        else if (hasValue && w == "depth")
            limits.Depth = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(value, 64))), ++i;
        else if (hasValue && w == "movetime")
            limits.MoveTimeMs = std::max<int64_t>(0, value), ++i;
        else if (hasValue && w == "wtime")
            limits.WTimeMs = value, ++i;
        else if (hasValue && w == "btime")
            limits.BTimeMs = value, ++i;
        else if (hasValue && w == "winc")
            limits.WIncSec = value, ++i;
        else if (hasValue && w == "binc")
            limits.BIncSec = value, ++i;
        else if (w == "searchmoves") {
            // Its moves run to the next keyword; the search leaves out those that are not legal.
            for (; i + 1 < words.size() && !IsGoKeyword(words[i + 1]); ++i) {
                // The loop looks one word ahead and stops on the last move, so the outer ++i lands
                // on the keyword. In "go searchmoves h2e2 depth 5" it ends with i = 2, and depth
                // is read at 3.
                if (const int move = TccPosition::IccsToMove(words[i + 1]))
                    limits.SearchMoves.push_back(move);
                else
                    Say("info string ignored in searchmoves: " + words[i + 1]);
            }
        } else
            Say("info string ignored in go: " + w);
    }
    // Without any limit the search runs until it is stopped.
    if (!limits.Infinite && limits.Depth == 0 && !limits.HasTime())
        limits.Infinite = true;

    // Comes before the thread starts: a stop handled right after go could otherwise arrive ahead
    // of Prepare.
    m_Search->Prepare();
    // Assigning to a joinable std::thread would end the program; HandleLine has joined the old one
    // by now.
    m_Thread = std::thread([this, limits, board = m_Board]() mutable {
        // Helpers search the same position until the main search has its answer.
        std::vector<TEngineBoard> boards(m_Helpers.size(), board);
        // boards has its full size already and is not resized, so the references held by helper
        // threads stay valid.
        std::vector<std::thread> helpers;
        for (size_t i = 0; i < m_Helpers.size(); ++i) {
            m_Helpers[i]->Prepare();
            helpers.emplace_back([this, i, &boards] {
                // Only the main search gets the command's depth, times and searchmoves; a helper
                // runs until told to stop.
                TSearchLimits endless;
                endless.Infinite = true;
                m_Helpers[i]->Run(boards[i], endless);
            });
        }
        const TSearchResult result = m_Search->Run(board, limits);
        // Joined before boards goes out of scope and before bestmove is said, so no helper is
        // still at work when the front end reads the answer. What their Run returns is dropped.
        for (size_t i = 0; i < helpers.size(); ++i) {
            m_Helpers[i]->Stop();
            helpers[i].join();
        }
        Say(BestMoveText(result));
    });
}
