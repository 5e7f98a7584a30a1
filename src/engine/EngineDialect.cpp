/*
 * Translates lines between the driver's command set and an engine speaking UCI or UCCI; for the
 * Vantor kind they pass unchanged both ways. Outgoing rewrites commands and remembers the last
 * position line and the side to move, which GoLine and BannedMoves need for a UCCI engine's clocks
 * and move restrictions, so the position must go out before its go command. Incoming rewrites
 * replies and passes them to Learn, which notices during a UCI handshake that the engine counts
 * ranks from one. From then on moves are shifted up by one going out and down by one coming in.
 */
#include "engine/EngineDialect.h"

#include "rules/ccMoveGen.h"
#include "rules/ccMoveTables.h"
#include "rules/ccPosition.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <vector>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps its length, so a text shorter than the prefix compares unequal instead of
    // reading past the end.
    return text.substr(0, prefix.size()) == prefix;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The words of a line, split at single spaces, empty words dropped.
std::vector<std::string_view> Words(std::string_view line)
{
    // The views point into the caller's text, which must outlive the result.
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::string Join(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty())
            out += ' ';
        out += w;
    }
    return out;
}

// The rank number of a move word from at, or -1: one digit, or two without a leading zero.
int RankAt(std::string_view word, size_t& at)
{
    if (at >= word.size() || word[at] < '0' || word[at] > '9')
        return -1;
    // In "10" the 1 is taken first and the 0 extends it to ten. After a leading 0 no second digit
    // is taken, so "h05e2" fails in ReadMoveWord, which expects a letter there.
    int rank = word[at++] - '0';
    if (rank != 0 && at < word.size() && word[at] >= '0' && word[at] <= '9')
        rank = rank * 10 + (word[at++] - '0');
    return rank;
}

// A file letter and a rank, twice: "h2e2", "b10c8".
bool ReadMoveWord(std::string_view word, char files[2], int ranks[2])
{
    size_t at = 0;
    for (int i = 0; i < 2; ++i) {
        if (at >= word.size() || word[at] < 'a' || word[at] > 'z')
            return false;
        files[i] = word[at++];
        if ((ranks[i] = RankAt(word, at)) < 0)
            return false;
    }
    // Leftover text makes it no move word: "h2e2x" and "h2e100" both fail here.
    return at == word.size();
}

bool IsMoveWord(std::string_view word)
{
    char files[2];
    int ranks[2];
    return ReadMoveWord(word, files, ranks);
}

// Rewrites the words of line one by one, keeping the blanks between them.
// shift(word) says whether the word is a move word to shift.
template <class F> std::string ShiftWords(std::string_view line, int delta, F shift)
{
    std::string out;
    out.reserve(line.size() + 4);
    size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            out += ' ';
            ++at;
            continue;
        }
        size_t end = line.find(' ', at);
        if (end == std::string_view::npos)
            end = line.size();
        const std::string_view word = line.substr(at, end - at);
        if (shift(word))
            out += TEngineDialect::ShiftMoveWord(word, delta);
        else
            out += word;
        at = end;
    }
    return out;
}

// A whole number as the clock words carry it, 0 when it is none.
long long NumberOf(std::string_view text)
{
    // from_chars accepts a minus sign but no plus, so a plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed: "12x" gives 0, as does a value too large for long long.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

// Blanks around the name and ASCII case are ignored, so " UCCI" selects Ucci. Unknown and empty
// names fall back to Vantor.
TEngineDialect::TKind TEngineDialect::KindFromName(std::string_view name)
{
    while (!name.empty() && IsBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && IsBlank(name.back()))
        name.remove_suffix(1);
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (lower == "uci")
        return Uci;
    if (lower == "ucci")
        return Ucci;
    return Vantor;
}

// A word that is no move comes back unchanged, so callers may pass any word. With delta +1, "h9g7"
// becomes "h10g8".
std::string TEngineDialect::ShiftMoveWord(std::string_view word, int delta)
{
    char files[2];
    int ranks[2];
    if (!ReadMoveWord(word, files, ranks))
        return std::string(word);
    std::string out;
    for (int i = 0; i < 2; ++i) {
        out += files[i];
        out += std::to_string(ranks[i] + delta);
    }
    return out;
}

std::string TEngineDialect::Outgoing(std::string_view line)
{
    if (m_Kind == Vantor)
        return std::string(line);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty())
        return std::string(line);
    const std::string_view first = words.front();

    if (first == "uci")
        return std::string(Handshake());
    if (first == "fen") {
        // Remember who moves in the position: the side letter, then one turn per move.
        int side = words.size() > 2 && words[2] == "b" ? 1 : 0;
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] == "moves") {
                // The parity of the words after "moves" tells whether the side flips. In "fen
                // BOARD b moves h7e7" there are five words and "moves" is at 3, so one move
                // follows and side goes from 1 to 0, red to move.
                side ^= (words.size() - i - 1) & 1;
                break;
            }
        m_SideToMove = side;
        // Kept as the driver wrote it, before any shift, because BannedMoves replays it later.
        m_Position.assign(line);
        if (!m_RanksFromOne)
            return "position " + std::string(line);
        bool afterMoves = false;
        // Shifting starts behind "moves", so the board and side fields are never taken for moves;
        // "h0g2" goes out as "h1g3".
        return "position " + ShiftWords(line, +1, [&](std::string_view w) {
            if (afterMoves)
                return true;
            afterMoves = w == "moves";
            return false;
        });
    }
    if (first == "go")
        return GoLine(line);
    if (first == "score" && words.size() == 1)
        return "eval";
    if (m_Kind == Ucci && first == "setoption" && words.size() >= 3 && words[1] == "name"
        && std::find(words.begin(), words.end(), std::string_view("value")) == words.end()) {
        // A button: setoption name N  ->  setoption N
        std::string out = "setoption";
        for (size_t i = 2; i < words.size(); ++i)
            out.append(" ").append(words[i]);
        return out;
    }
    if (m_Kind == Ucci && first == "setoption" && words.size() >= 5 && words[1] == "name") {
        // setoption name N value V  ->  setoption N V
        size_t valueAt = 0;
        // The first "value" ends the name, so names of several words stay whole. In "setoption
        // name Hash value 16" valueAt is 3 and the result is "setoption Hash 16". A valueAt of 2
        // would mean an empty name, and the line is then left as it is.
        for (size_t i = 2; i < words.size() && valueAt == 0; ++i)
            if (words[i] == "value")
                valueAt = i;
        if (valueAt > 2) {
            std::string out = "setoption";
            for (size_t i = 2; i < valueAt; ++i)
                out.append(" ").append(words[i]);
            out += ' ';
            for (size_t i = valueAt + 1; i < words.size(); ++i)
                out.append(i > valueAt + 1 ? " " : "").append(words[i]);
            return out;
        }
    }
    return std::string(line);
}

// Walks the words once, copying what needs no change to out and holding back what UCCI wants
// elsewhere: clocks are appended at the end, and the searchmoves list becomes a banmoves line in
// front.
std::string TEngineDialect::GoLine(std::string_view line) const
{
    // The driver's increments are whole seconds.
    const std::vector<std::string_view> words = Words(line);
    std::vector<std::string> out;
    std::string wtime, btime, winc, binc;
    std::vector<std::string> allowed;
    bool searchMoves = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view w = words[i];
        const bool hasValue = i + 1 < words.size();
        // The list runs until the first word that is not a move: in "searchmoves h2e2 h0g2 depth
        // 5" it ends at "depth", which is then handled as an ordinary word.
        if (searchMoves && IsMoveWord(w)) {
            if (m_Kind == Ucci)
                allowed.emplace_back(w);
            else
                out.push_back(m_RanksFromOne ? ShiftMoveWord(w, +1) : std::string(w));
            continue;
        }
        searchMoves = w == "searchmoves";
        if (searchMoves && m_Kind == Ucci)
            continue;
        if (hasValue && (w == "winc" || w == "binc")) {
            const long long seconds = NumberOf(words[i + 1]);
            // Checked before multiplying, since signed overflow is undefined; an increment that
            // does not fit becomes 0. Normally "winc 3" yields 3000.
            const bool fits = seconds <= LLONG_MAX / 1000 && seconds >= LLONG_MIN / 1000;
            const std::string ms = std::to_string(fits ? seconds * 1000 : 0);
            (w == "winc" ? winc : binc) = ms;
            // UCI takes the increment in place. For UCCI it waits for the clocks below and is
            // dropped when neither clock is given.
            if (m_Kind == Uci) {
                out.emplace_back(w);
                out.push_back(ms);
            }
            ++i;
        } else if (m_Kind == Ucci && hasValue && (w == "wtime" || w == "btime")) {
            (w == "wtime" ? wtime : btime) = std::string(words[i + 1]);
            ++i;
        } else {
            out.emplace_back(w);
        }
    }
    // With black to move, "wtime 60000 btime 50000 winc 1 binc 2" becomes "time 50000 increment
    // 2000 opptime 60000 oppincrement 1000".
    if (m_Kind == Ucci && (!wtime.empty() || !btime.empty())) {
        // UCCI names the clocks by who moves: own time first, then the opponent's.
        const bool red = m_SideToMove == 0;
        const std::string& own = red ? wtime : btime;
        const std::string& ownInc = red ? winc : binc;
        const std::string& opp = red ? btime : wtime;
        const std::string& oppInc = red ? binc : winc;
        auto add = [&](const char* word, const std::string& value) {
            if (!value.empty()) {
                out.emplace_back(word);
                out.push_back(value);
            }
        };
        add("time", own);
        add("increment", ownInc);
        add("opptime", opp);
        add("oppincrement", oppInc);
    }
    if (m_Kind == Ucci && !allowed.empty()) {
        // UCCI is told which moves to leave out rather than which to search. The result holds two
        // commands split by a newline, banmoves first so that it is in force when go arrives. An
        // empty list sends go alone.
        const std::string banned = BannedMoves(allowed);
        if (!banned.empty())
            return "banmoves" + banned + "\n" + Join(out);
    }
    return Join(out);
}

// Rebuilds the searched position from the remembered line and returns its legal moves that are not
// in allowed, each with a leading space. Returns empty when nothing is to be banned or the
// position cannot be rebuilt.
std::string TEngineDialect::BannedMoves(const std::vector<std::string>& allowed) const
{
    // "fen BOARD SIDE ... moves M1 M2 ...": the position the engine searches.
    const std::vector<std::string_view> words = Words(m_Position);
    if (words.size() < 3)
        return {};
    TccPosition pos;
    std::string fen(words[1]);
    fen.append(1, ' ').append(words[2]);
    if (!pos.LoadFen(fen))
        return {};
    const auto moves = std::find(words.begin(), words.end(), std::string_view("moves"));
    // Without "moves" the loop starts at the end and does nothing; stepping past the end iterator
    // would be undefined.
    for (auto w = moves == words.end() ? moves : moves + 1; w < words.end(); ++w) {
        const int move = TccPosition::IccsToMove(std::string(*w));
        // Each move is checked against the position reached so far, so it must be appended before
        // the next is read. One bad move gives up the whole list, as bans for a wrong position
        // would be meaningless.
        if (move == 0 || !pos.IsLegalMove(SrcOf(move), DstOf(move)))
            return {};
        pos.AppendMove(move);
    }
    std::string banned;
    for (int move : GenerateLegalMoves(pos)) {
        const std::string word = TccPosition::MoveToIccs(move);
        if (std::find(allowed.begin(), allowed.end(), word) == allowed.end())
            banned.append(1, ' ').append(word);
    }
    return banned;
}

// Works on UCI handshake lines up to "uciok"; later lines cannot change the rank numbering in the
// middle of a game.
void TEngineDialect::Learn(std::string_view line)
{
    if (m_Kind != Uci || m_HandshakeDone)
        return;
    if (StartsWith(line, "uciok")) {
        m_HandshakeDone = true;
        return;
    }
    const std::vector<std::string_view> words = Words(line);
    // The name must end after UCI_Variant, either with the line or with "type", so a longer name
    // that merely begins with that word does not count.
    if (words.size() >= 3 && words[0] == "option" && words[1] == "name" && words[2] == "UCI_Variant"
        && (words.size() == 3 || words[3] == "type"))
        m_RanksFromOne = true;
}

std::string TEngineDialect::Incoming(std::string_view line)
{
    if (m_Kind == Vantor)
        return std::string(line);
    Learn(line);
    // The six letters of "ucciok" are replaced and the rest of the line is kept, so the driver
    // sees one handshake ending for both protocols.
    if (m_Kind == Ucci && StartsWith(line, "ucciok"))
        return "uciok" + std::string(line.substr(6));
    // Both ways of saying that there is no move become a bare "bestmove".
    if (line == "nobestmove" || StartsWith(line, "bestmove (none)"))
        return "bestmove";
    std::string out(line);
    const bool info = StartsWith(line, "info");
    if (info) {
        static constexpr std::string_view cp = " score cp ";
        // Turns "score cp 34" into "score 34". The replacement is seven characters long, so the
        // search resumes just behind it.
        for (size_t at = out.find(cp); at != std::string::npos; at = out.find(cp, at + 7))
            out.replace(at, cp.size(), " score ");
    }
    if (!m_RanksFromOne)
        return out;
    if (StartsWith(out, "bestmove")) {
        // "bestmove M ponder P": the word after each of the two.
        bool next = false;
        bool first = true;
        // next is read before it is updated, so a keyword marks the word after it and not itself.
        // "bestmove h3e3 ponder h10g8" becomes "bestmove h2e2 ponder h9g7".
        return ShiftWords(out, -1, [&](std::string_view w) {
            const bool shift = next;
            next = first ? w == "bestmove" : w == "ponder";
            first = false;
            return shift;
        });
    }
    if (info) {
        // Moves follow pv, refutation and currline (every move word after
        // them) and currmove (one word); text after "string" is the engine's own.
        enum { None, One, List, Text } mode = None;
        return ShiftWords(out, -1, [&](std::string_view w) {
            if (mode == Text)
                return false;
            if (w == "string") {
                mode = Text;
                return false;
            }
            if (w == "pv" || w == "refutation" || w == "currline") {
                mode = List;
                return false;
            }
            if (w == "currmove") {
                mode = One;
                return false;
            }
            // Inside a list, numbers and keywords fail the move test and pass unchanged without
            // ending the list. After currmove the mode is cleared by the next word, whether or not
            // it was a move.
            const bool shift = mode != None && IsMoveWord(w);
            if (mode == One)
                mode = None;
            return shift;
        });
    }
    return out;
}
