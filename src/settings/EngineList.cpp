/*
 * Loads and saves the engine list as an INI file. The "engines" section holds the chosen play and
 * analysis engines and the count; "engine0" belongs to the engine from the settings file, and the
 * others are numbered from 1. Loading puts the settings engine first, so the list has at least one
 * entry and the two choices have a name to fall back on. Saving flattens line breaks and quotes
 * values where needed, so that they survive the next load.
 */
#include "settings/EngineList.h"

#include "records/LogFile.h"
#include "settings/IniFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kListSection = "engines";
constexpr const char* kOptionPrefix = "Option.";

// A value as the INI reader takes it back: quoted when blanks around it, quotes,
// backslashes or a comment mark would otherwise change it.
std::string Quoted(const std::string& value)
{
    // The empty test must come before front() and back(), which are undefined on an empty string.
    const bool plain = value.find_first_of("\"\\;#") == std::string::npos
        && (value.empty()
            || (value.front() != ' ' && value.back() != ' ' && value.front() != '\t' && value.back() != '\t'));
    if (plain)
        return value;
    // Quotes and backslashes get a backslash in front: C:\a becomes "C:\\a", quotes included.
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// Line breaks cannot be kept in an INI line: they never reach the file.
std::string OneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Picks the keys with the option prefix and strips it: "Option.Hash" gives "Hash". A bare
// "Option." has no name and is left out. The options come in the map's key order, not in the order
// of the file.
std::vector<std::pair<std::string, std::string>> OptionsOf(const std::map<std::string, std::string>& keys)
{
    std::vector<std::pair<std::string, std::string>> options;
    const std::string prefix = kOptionPrefix;
    for (const auto& [key, value] : keys)
        if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0)
            options.emplace_back(key.substr(prefix.size()), value);
    return options;
}

std::string SectionOf(size_t index)
{
    return "engine" + std::to_string(index);
}

} // namespace

std::filesystem::path EngineListFile(const std::filesystem::path& folder)
{
    return folder / "engines.ini";
}

TEngineList LoadEngineList(const std::filesystem::path& file, const TEngineSettings& settings)
{
    TEngineList list;
    TEngineEntry first = SettingsEngineEntry(settings);

    // A file that cannot be opened leaves the text empty. The block closes the file before the
    // parsing starts.
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    }
    const std::map<std::string, std::string> head = ReadIniText(text, kListSection);
    auto value = [](const std::map<std::string, std::string>& keys, const char* key) {
        const auto at = keys.find(key);
        return at == keys.end() ? std::string() : at->second;
    };
    // The settings file's entry: its name and the options set for it here.
    const std::map<std::string, std::string> own = ReadIniText(text, SectionOf(0));
    // Only the name and options are taken from this section; the program and protocol stay those
    // of the settings.
    if (!value(own, "Name").empty())
        first.Name = value(own, "Name");
    for (const auto& [name, v] : OptionsOf(own))
        first.SetOption(name, v);
    // Copied rather than moved, since first.Name is still needed as the fallback below.
    list.Entries.push_back(first);

    int count = 0;
    ParseIniInt(value(head, "Count"), count);
    // The cap bounds the loop when the count in the file is absurdly large; a zero or negative
    // count reads no sections.
    for (int i = 1; i <= std::min(count, 1000); ++i) {
        const std::map<std::string, std::string> keys = ReadIniText(text, SectionOf(static_cast<size_t>(i)));
        TEngineEntry e;
        e.Name = value(keys, "Name");
        e.Program = value(keys, "Program");
        e.Protocol = value(keys, "Protocol");
        e.Options = OptionsOf(keys);
        // Entries are found by name, so one without a name or with a name already listed is
        // skipped, as is one without a program. The settings engine is already in the list, so it
        // wins over a later entry of its name.
        if (e.Name.empty() || e.Program.empty() || list.Find(e.Name))
            continue;
        list.Entries.push_back(std::move(e));
    }
    list.PlayEngine = value(head, "Play");
    list.AnalysisEngine = value(head, "Analysis");
    // Checked after all entries are in, so a choice naming an engine that was skipped or removed
    // falls back to the settings engine.
    if (!list.Find(list.PlayEngine))
        list.PlayEngine = first.Name;
    if (!list.Find(list.AnalysisEngine))
        list.AnalysisEngine = first.Name;
    return list;
}

bool SaveEngineList(const std::filesystem::path& file, const TEngineList& list)
{
    std::string text = "; The engines of the engine list; written by the program.\n";
    text += std::string("[") + kListSection + "]\n";
    text += "Play=" + Quoted(OneLine(list.PlayEngine)) + "\n";
    text += "Analysis=" + Quoted(OneLine(list.AnalysisEngine)) + "\n";
    size_t extra = 0;
    std::string sections;
    for (const TEngineEntry& e : list.Entries) {
        // Extra engines are renumbered without gaps in list order, whatever numbers they were
        // loaded from.
        const size_t index = e.FromSettings ? 0 : ++extra;
        sections += "\n[" + SectionOf(index) + "]\n";
        sections += "Name=" + Quoted(OneLine(e.Name)) + "\n";
        // The settings engine's program and protocol are not written, as loading takes them from
        // the settings.
        if (!e.FromSettings) {
            sections += "Program=" + Quoted(OneLine(e.Program)) + "\n";
            sections += "Protocol=" + Quoted(OneLine(e.Protocol)) + "\n";
        }
        for (const auto& [name, v] : e.Options)
            sections += kOptionPrefix + OneLine(name) + "=" + Quoted(OneLine(v)) + "\n";
    }
    // The count is known only after the loop but must stand before the first engine section, or it
    // would belong to that section; hence the separate sections string.
    text += "Count=" + std::to_string(extra) + "\n" + sections;
    const std::string path = file.string();
    return ReplaceFileWhole(path, text, path + ".new");
}
