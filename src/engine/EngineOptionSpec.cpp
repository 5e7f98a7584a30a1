/*
 * Reads the option lines of an engine's handshake into specs and checks values against them.
 * ParseOptionLine splits a line into words that remember their positions, finds the name and type,
 * then walks the keywords for default, bounds and choices. ReadOptionSpecs does this for a whole
 * handshake and keeps the first spec of each name, with names compared by SameOptionName.
 * ValidOptionValue later uses the type, bounds and choices found here, and gives its reason as
 * text for the user.
 */
#include "engine/EngineOptionSpec.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// The extreme values stand for a bound the engine did not give, so a check against them lets every
// long long through.
constexpr long long kNoMin = std::numeric_limits<long long>::min();
constexpr long long kNoMax = std::numeric_limits<long long>::max();

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char Lower(char c)
{
    // Only A to Z are folded, whatever the locale; bytes of other scripts pass unchanged and the
    // length stays the same.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// A word of the line and where it stands, so that a value of several words
// can be taken with the blanks between them.
struct TWord {
    std::string_view Text;
    size_t Begin, End;
};

std::vector<TWord> Words(std::string_view line)
{
    std::vector<TWord> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && Blank(line[at]))
            ++at;
        const size_t begin = at;
        while (at < line.size() && !Blank(line[at]))
            ++at;
        // Blanks at the end of the line leave an empty stretch here, which is not a word.
        if (at > begin)
            words.push_back({line.substr(begin, at - begin), begin, at});
    }
    return words;
}

// The text of words [first, last), as it stands in the line; "" when empty.
std::string_view Span(std::string_view line, const std::vector<TWord>& words, size_t first, size_t last)
{
    if (first >= last)
        return {};
    return line.substr(words[first].Begin, words[last - 1].End - words[first].Begin);
}

std::optional<TEngineOptionSpec::TType> ReadType(std::string_view word)
{
    struct TName {
        const char* Word;
        TEngineOptionSpec::TType Type;
    };
    static const TName kTypes[] = {
        {"spin", TEngineOptionSpec::Spin},
        {"check", TEngineOptionSpec::Check},
        {"combo", TEngineOptionSpec::Combo},
        {"string", TEngineOptionSpec::String},
        {"button", TEngineOptionSpec::Button},
        {"filename", TEngineOptionSpec::File},
        {"file", TEngineOptionSpec::File},
        {"path", TEngineOptionSpec::Path},
    };
    // The type word is matched in any case, and an unknown one makes the caller reject the whole
    // line.
    for (const TName& t : kTypes)
        if (SameLetters(word, t.Word))
            return t.Type;
    return std::nullopt;
}

bool Letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "dir" or "dirs" ending a word of the name: followed by nothing, by a
// character that is no letter, or by a capital (BookDirName).
bool NamesFolderByDir(std::string_view name)
{
    const std::string lower = Lowered(name);
    // Positions in lower fit name too, since folding keeps the length, and name still shows the
    // capitals. "BookDirName" matches at 4 and the N at 7 ends the word; "Redirect" matches at 2
    // but the small e at 5 does not, so the search goes on.
    for (size_t at = lower.find("dir"); at != std::string::npos; at = lower.find("dir", at + 1)) {
        size_t end = at + 3;
        if (end < name.size() && name[end] == 's')
            ++end;
        if (end == name.size() || !Letter(name[end]) || (name[end] >= 'A' && name[end] <= 'Z'))
            return true;
    }
    return false;
}

TEngineOptionSpec::TType StringKind(std::string_view name)
{
    const std::string lower = Lowered(name);
    // File is tested first, so a name with both words, such as "FilePath", is a file.
    if (lower.find("file") != std::string::npos)
        return TEngineOptionSpec::File;
    for (const char* word : {"path", "folder", "directory"})
        if (lower.find(word) != std::string::npos)
            return TEngineOptionSpec::Path;
    return NamesFolderByDir(name) ? TEngineOptionSpec::Path : TEngineOptionSpec::String;
}

// A whole number: an optional sign and decimal digits, nothing else.
std::optional<long long> WholeNumber(std::string_view text)
{
    // from_chars accepts a minus but no plus, so the plus is removed here. A digit must follow it,
    // or "+-5" would pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left after the digits ("12x"), an empty text and a number too large for long long all
    // give no value.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool Keyword(std::string_view word)
{
    // Keywords match in small letters only, unlike type words.
    return word == "default" || word == "min" || word == "max" || word == "var";
}

} // namespace

std::optional<TEngineOptionSpec> ParseOptionLine(std::string_view line)
{
    const std::vector<TWord> words = Words(line);
    if (words.empty() || words[0].Text != "option")
        return std::nullopt;
    // The word "name" may be missing; the name then starts right after "option".
    const size_t nameBegin = words.size() > 1 && words[1].Text == "name" ? 2 : 1;
    size_t typeAt = nameBegin;
    while (typeAt < words.size() && words[typeAt].Text != "type")
        ++typeAt;
    // The first "type" ends the name, so a name may have several words: in "option name Clear Hash
    // type button" the name is words 2 and 3 and "type" is word 4. A line with no name, or with
    // nothing after "type", is rejected.
    if (typeAt == nameBegin || typeAt + 1 >= words.size())
        return std::nullopt;
    const std::optional<TEngineOptionSpec::TType> type = ReadType(words[typeAt + 1].Text);
    if (!type)
        return std::nullopt;

    TEngineOptionSpec spec;
    spec.Name = std::string(Span(line, words, nameBegin, typeAt));
    spec.Type = *type;
    // A plain string option may become a file or a path by its name alone; this comes before
    // textual is set, which covers all three.
    if (spec.Type == TEngineOptionSpec::String)
        spec.Type = StringKind(spec.Name);
    const bool textual = spec.Type == TEngineOptionSpec::String || spec.Type == TEngineOptionSpec::File
        || spec.Type == TEngineOptionSpec::Path;
    std::optional<std::string> defaultValue;
    std::optional<long long> min, max;
    size_t at = typeAt + 2;
    // Words between the type and the first keyword belong to nothing and are skipped.
    while (at < words.size() && !Keyword(words[at].Text))
        ++at;
    while (at < words.size()) {
        const std::string_view keyword = words[at].Text;
        size_t end = at + 1;
        // A text default runs to the end of the line, so words like "min" or "var" inside it stay
        // part of the value. For other types a value ends at the next keyword: "default Very Fast
        // var Slow" gives "Very Fast" and the choice "Slow".
        if (textual && keyword == "default")
            end = words.size();
        else
            while (end < words.size() && !Keyword(words[end].Text))
                ++end;
        const std::string_view value = Span(line, words, at + 1, end);
        if (keyword == "default") {
            // The first default counts, even an empty one; "<empty>" is the protocol's way to
            // write an empty string.
            if (!defaultValue)
                defaultValue = value == "<empty>" ? std::string() : std::string(value);
        } else if (keyword == "var") {
            if (!value.empty())
                spec.Vars.emplace_back(value);
        } else if (keyword == "min") {
            // A bound that is no whole number leaves min unset, so a later min can still fill it.
            if (!min)
                min = WholeNumber(value);
        } else if (!max) {
            max = WholeNumber(value);
        }
        at = end;
    }
    spec.Default = defaultValue.value_or(std::string());
    if (spec.Type == TEngineOptionSpec::Spin) {
        // A missing or unreadable bound becomes "no limit" instead of failing the line.
        spec.Min = min.value_or(kNoMin);
        spec.Max = max.value_or(kNoMax);
    }
    if (spec.Type != TEngineOptionSpec::Combo)
        spec.Vars.clear();
    return spec;
}

// An empty reason means the value is valid. why may be null; otherwise it is written on success as
// well, which clears an older message.
bool ValidOptionValue(const TEngineOptionSpec& spec, std::string_view value, std::string* why)
{
    std::string reason;
    switch (spec.Type) {
    case TEngineOptionSpec::Spin: {
        const std::optional<long long> number = WholeNumber(value);
        // With the bounds the wrong way round no number could fit, so only the form is checked:
        // Min 10 and Max 1 still accept 500.
        if (spec.Min > spec.Max) {
            if (!number)
                reason = spec.Name + " 必须是整数";
        } else if (!number || *number < spec.Min || *number > spec.Max) {
            // The message names just the bounds the engine gave, so the extreme values are not
            // shown to the user.
            if (spec.Min != kNoMin && spec.Max != kNoMax)
                reason = spec.Name + " 必须是 " + std::to_string(spec.Min) + " 到 " + std::to_string(spec.Max)
                    + " 之间的整数";
            else if (spec.Min != kNoMin)
                reason = spec.Name + " 必须是不小于 " + std::to_string(spec.Min) + " 的整数";
            else if (spec.Max != kNoMax)
                reason = spec.Name + " 必须是不大于 " + std::to_string(spec.Max) + " 的整数";
            else
                reason = spec.Name + " 必须是整数";
        }
        break;
    }
    case TEngineOptionSpec::Check:
        if (!SameLetters(value, "true") && !SameLetters(value, "false"))
            reason = spec.Name + " 只能是 true 或 false";
        break;
    case TEngineOptionSpec::Combo: {
        const bool listed = std::any_of(
            spec.Vars.begin(), spec.Vars.end(), [&](const std::string& choice) { return SameLetters(choice, value); });
        // The default is accepted even when the engine did not list it among its choices.
        if (!listed && !SameLetters(value, spec.Default)) {
            // A long list is cut short: the dialog shows every choice anyway.
            constexpr size_t kShown = 6;
            reason = spec.Name + " 只能是以下之一: ";
            for (size_t i = 0; i < spec.Vars.size() && i < kShown; ++i)
                reason += (i ? "、" : "") + spec.Vars[i];
            if (spec.Vars.size() > kShown)
                reason += " 等";
        }
        break;
    }
    case TEngineOptionSpec::String:
    case TEngineOptionSpec::File:
    case TEngineOptionSpec::Path:
        // A command is a single line, so a line break inside the value would end it early.
        if (value.find_first_of("\r\n") != std::string_view::npos)
            reason = spec.Name + " 不能含有换行符";
        break;
    // A button carries no value, so whatever is passed is accepted.
    case TEngineOptionSpec::Button:
        break;
    }
    if (why)
        *why = reason;
    return reason.empty();
}

std::vector<TEngineOptionSpec> ReadOptionSpecs(const std::vector<std::string>& lines)
{
    std::vector<TEngineOptionSpec> specs;
    // Lines that do not parse are skipped. When two names count as the same, the first stays, and
    // the order of the engine is kept.
    for (const std::string& line : lines)
        if (std::optional<TEngineOptionSpec> spec = ParseOptionLine(line))
            if (!FindOption(specs, spec->Name))
                specs.push_back(std::move(*spec));
    return specs;
}

bool SameOptionName(std::string_view a, std::string_view b)
{
    // An underscore equals a blank and case does not matter, so "Clear_Hash" and "clear hash" are
    // one option. The lengths must still agree: "ClearHash" is another.
    auto folded = [](char c) { return c == '_' ? ' ' : Lower(c); };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return folded(x) == folded(y); });
}

// The result points into specs and holds only until that vector changes or goes away; null means
// no such option.
const TEngineOptionSpec* FindOption(const std::vector<TEngineOptionSpec>& specs, std::string_view name)
{
    for (const TEngineOptionSpec& spec : specs)
        if (SameOptionName(spec.Name, name))
            return &spec;
    return nullptr;
}
