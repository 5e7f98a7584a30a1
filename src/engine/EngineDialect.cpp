#include "engine/EngineDialect.h"

#include <charconv>
#include <climits>
#include <vector>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The words of a line, split at single spaces, empty words dropped.
std::vector<std::string_view> Words(std::string_view line)
{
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

// A whole number as the clock words carry it, 0 when it is none.
long long NumberOf(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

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
                side ^= (words.size() - i - 1) & 1;
                break;
            }
        m_SideToMove = side;
        return "position " + std::string(line);
    }
    if (first == "go")
        return GoLine(line);
    if (first == "score" && words.size() == 1)
        return "eval";
    if (m_Kind == Ucci && first == "setoption" && words.size() >= 5 && words[1] == "name") {
        // setoption name N value V  ->  setoption N V
        size_t valueAt = 0;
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

std::string TEngineDialect::GoLine(std::string_view line) const
{
    // The driver's increments are whole seconds.
    const std::vector<std::string_view> words = Words(line);
    std::vector<std::string> out;
    std::string wtime, btime, winc, binc;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view w = words[i];
        const bool hasValue = i + 1 < words.size();
        if (hasValue && (w == "winc" || w == "binc")) {
            const long long seconds = NumberOf(words[i + 1]);
            const bool fits = seconds <= LLONG_MAX / 1000 && seconds >= LLONG_MIN / 1000;
            const std::string ms = std::to_string(fits ? seconds * 1000 : 0);
            (w == "winc" ? winc : binc) = ms;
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
    return Join(out);
}

std::string TEngineDialect::Incoming(std::string_view line) const
{
    if (m_Kind == Vantor)
        return std::string(line);
    if (m_Kind == Ucci && StartsWith(line, "ucciok"))
        return "uciok" + std::string(line.substr(6));
    if (line == "nobestmove" || StartsWith(line, "bestmove (none)"))
        return "bestmove";
    std::string out(line);
    if (StartsWith(line, "info")) {
        static constexpr std::string_view cp = " score cp ";
        for (size_t at = out.find(cp); at != std::string::npos; at = out.find(cp, at + 7))
            out.replace(at, cp.size(), " score ");
    }
    return out;
}
