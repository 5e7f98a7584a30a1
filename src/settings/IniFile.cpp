#include "settings/IniFile.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A line without its carriage return and, on the first line, without the byte-order mark.
std::string Bare(std::string line, bool first)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (first && line.starts_with(kByteOrderMark))
        line.erase(0, kByteOrderMark.size());
    return line;
}

bool IsSection(const std::string& bare)
{
    const size_t first = bare.find_first_not_of(kBlanks);
    return first != std::string::npos && bare[first] == '[';
}

std::string SectionName(const std::string& bare)
{
    const size_t open = bare.find('['), close = bare.find(']');
    return close == std::string::npos || close < open ? std::string() : bare.substr(open + 1, close - open - 1);
}

bool IsComment(const std::string& bare)
{
    const size_t first = bare.find_first_not_of(kBlanks);
    return first != std::string::npos && (bare[first] == ';' || bare[first] == '#');
}

std::string KeyOf(const std::string& bare)
{
    const size_t eq = bare.find('=');
    return eq == std::string::npos || IsComment(bare) ? std::string() : Trimmed(bare.substr(0, eq));
}

std::string ValueOf(const std::string& bare)
{
    const std::string text = Trimmed(bare.substr(bare.find('=') + 1));
    if (text.empty() || text.front() != '"')
        return text;
    std::string value;
    for (size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        value += text[i];
    }
    return value;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::map<std::string, std::string> ReadIniText(const std::string& text, const std::string& section)
{
    std::map<std::string, std::string> keys;
    const std::vector<std::string> lines = SplitLines(text);
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string bare = Bare(lines[i], i == 0);
        if (IsSection(bare))
            inside = SectionName(bare) == section;
        else if (const std::string key = KeyOf(bare); inside && !key.empty())
            keys[key] = ValueOf(bare);
    }
    return keys;
}

std::string SetIniKeys(
    const std::string& text, const std::string& section, const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::vector<std::string> lines = SplitLines(text);
    const bool crlf = !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
    const std::string end = crlf ? "\r" : "";
    auto bare = [&](size_t i) { return Bare(lines[i], i == 0); };
    // Where each part of the section begins (its header) and stops; the
    // section may stand more than once, and every part of it is read.
    std::vector<std::pair<size_t, size_t>> parts;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsSection(bare(i)))
            continue;
        if (!parts.empty() && parts.back().second == lines.size())
            parts.back().second = i;
        if (SectionName(bare(i)) == section)
            parts.emplace_back(i, lines.size());
    }
    if (parts.empty()) {
        if (!lines.empty() && !bare(lines.size() - 1).empty())
            lines.push_back(end);
        lines.push_back("[" + section + "]" + end);
        parts.emplace_back(lines.size() - 1, lines.size());
    }
    for (const auto& [key, value] : keys) {
        bool found = false;
        for (const auto& [begin, stop] : parts)
            for (size_t i = begin + 1; i < stop; ++i)
                if (KeyOf(bare(i)) == key) {
                    lines[i] = key + "=" + value + end;
                    found = true;
                }
        if (found)
            continue;
        // After the last part's last key, before its trailing blank lines.
        auto& [begin, stop] = parts.back();
        size_t at = stop;
        while (at > begin + 1 && bare(at - 1).empty())
            --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + value + end);
        ++stop;
    }
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

std::map<std::string, std::string> ReadIniSection(const std::filesystem::path& file, const std::string& section)
{
    return ReadIniText(ReadFile(file), section);
}

void WriteIniKeys(const std::filesystem::path& file, const std::string& section,
    const std::vector<std::pair<std::string, std::string>>& keys)
{
    const std::string text = SetIniKeys(ReadFile(file), section, keys);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

bool ParseIniInt(const std::string& value, int& number)
{
    const char* first = value.data();
    const char* last = value.data() + value.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (error != std::errc() || end != last || first == last)
        return false;
    number = parsed;
    return true;
}
