/*
 * Converts engine info lines to records and back. ParseInfoLine cuts a line into lower-case words
 * and walks them with one index, which the field readers move past whatever they consumed; a bad
 * number in a field it reads drops the whole record. WriteInfoLine emits words in a form that the
 * parser takes back. Number reading is strict and shared, so a bad value gives the same error text
 * whether it is returned as a string or thrown by StrToInt.
 */
#include "search/EngineInfo.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace {

std::string NotAnInteger(const std::string& word)
{
    return "'" + word + "' is not a valid integer value";
}

// A whole word as a number of type T: digits with an optional sign ('+' only
// before a digit), nothing else, within T's range.
template <typename T> bool ReadNumber(const std::string& word, T& value)
{
    // std::from_chars takes no leading '+', so it is stepped over here. The digit test keeps "+-5"
    // out, which would otherwise be read as -5.
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (last - first >= 2 && *first == '+' && std::isdigit(static_cast<unsigned char>(first[1])))
        ++first;
    auto [p, ec] = std::from_chars(first, last, value);
    // Reaching the end of the word is part of success: "12x" parses as 12 but stops early and is
    // refused. A minus sign is refused for unsigned types, so "-1" is no node count.
    return first != last && ec == std::errc() && p == last;
}

// Reads the value after words[i] into field and moves i past it.
template <typename T>
bool ReadField(const std::vector<std::string>& words, size_t& i, std::optional<T>& field, std::string* error)
{
    // A keyword at the end of the line reads as an empty word, which fails as a number and is
    // reported as ''.
    const std::string word = i + 1 < words.size() ? words[i + 1] : std::string();
    T value {};
    if (!ReadNumber(word, value)) {
        if (error)
            *error = NotAnInteger(word);
        return false;
    }
    // Field and index change only after a successful read; on failure both stay as they were.
    field = value;
    i += 2;
    return true;
}

} // namespace

std::vector<std::string> SplitInfoLine(std::string_view line)
{
    std::vector<std::string> words;
    std::string w;
    for (char c : line) {
        if (c == ' ') {
            if (!w.empty())
                words.push_back(w);
            w.clear();
        } else {
            // The cast to unsigned char is needed because tolower is undefined for negative char
            // values.
            w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (!w.empty())
        words.push_back(w);
    return words;
}

int StrToInt(const std::string& word)
{
    int value = 0;
    if (!ReadNumber(word, value))
        throw std::runtime_error(NotAnInteger(word));
    return value;
}

bool ReadScoreWords(
    const std::vector<std::string>& words, size_t& i, TEngineScore& score, TScoreBound& bound, std::string* error)
{
    // Works on a copy of the index so that i is unchanged on failure. For "score cp 35 lowerbound"
    // with i at 0, next goes to 1, then past the unit to 2, and i ends at 4.
    size_t next = i + 1;
    const bool mate = next < words.size() && words[next] == "mate";
    if (mate || (next < words.size() && words[next] == "cp"))
        ++next; // engines of the UCI family name the unit
    const std::string word = next < words.size() ? words[next] : std::string();
    int value = 0;
    if (!ReadNumber(word, value)) {
        if (error)
            *error = NotAnInteger(word);
        return false;
    }
    score = {mate, value};
    // Reset for each score, so a repeated score without a bound word does not inherit the bound of
    // the earlier one.
    bound = TScoreBound::Exact;
    i = next + 1;
    if (i < words.size() && (words[i] == "lowerbound" || words[i] == "upperbound")) {
        bound = words[i] == "lowerbound" ? TScoreBound::Lower : TScoreBound::Upper;
        ++i;
    }
    return true;
}

std::string WriteInfoLine(const TEngineInfo& info)
{
    std::string s = "info";
    auto field = [&s](const char* name, auto value) {
        s += ' ';
        s += name;
        s += ' ';
        s += std::to_string(value);
    };
    if (info.Depth)
        field("depth", *info.Depth);
    if (info.SelDepth)
        field("seldepth", *info.SelDepth);
    if (info.MultiPv)
        field("multipv", *info.MultiPv);
    // The bound is written only along with a score; for a record without one, Bound is ignored.
    if (info.Score) {
        s += info.Score->IsMate ? " score mate " : " score ";
        s += std::to_string(info.Score->Value);
        if (info.Bound == TScoreBound::Lower)
            s += " lowerbound";
        else if (info.Bound == TScoreBound::Upper)
            s += " upperbound";
    }
    if (info.TimeMs)
        field("time", *info.TimeMs);
    if (info.Nodes)
        field("nodes", *info.Nodes);
    if (info.Nps)
        field("nps", *info.Nps);
    // A present but empty Pv still writes " pv", which ParseInfoLine reads back as present and
    // empty.
    if (info.Pv) {
        s += " pv";
        for (const std::string& move : *info.Pv) {
            s += ' ';
            s += move;
        }
    }
    return s;
}

std::optional<TEngineInfo> ParseInfoLine(std::string_view line, std::string* error)
{
    const std::vector<std::string> words = SplitInfoLine(line);
    if (words.empty() || words[0] != "info") {
        if (error)
            *error = "not an info line";
        return std::nullopt;
    }
    TEngineInfo info;
    size_t i = 1;
    while (i < words.size()) {
        const std::string& w = words[i];
        bool read = true;
        if (w == "depth") {
            read = ReadField(words, i, info.Depth, error);
        } else if (w == "seldepth") {
            read = ReadField(words, i, info.SelDepth, error);
        } else if (w == "multipv") {
            read = ReadField(words, i, info.MultiPv, error);
        } else if (w == "score") {
            TEngineScore score;
            read = ReadScoreWords(words, i, score, info.Bound, error);
            if (read)
                info.Score = score;
        } else if (w == "time") {
            read = ReadField(words, i, info.TimeMs, error);
        } else if (w == "nodes") {
            read = ReadField(words, i, info.Nodes, error);
        } else if (w == "nps") {
            read = ReadField(words, i, info.Nps, error);
        } else if (w == "pv") {
            // When "pv" is the last word the range is empty, and emplace still makes the field
            // present.
            info.Pv.emplace(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
            break;
        } else if (w == "string") {
            break;
        } else {
            ++i;
        }
        if (!read)
            return std::nullopt;
    }
    return info;
}
