#include "control/EngineList.h"

#include "engine/EngineOptions.h"

#include <filesystem>

#include <algorithm>
#include <utility>

std::string TEngineEntry::Option(const std::string& name) const
{
    for (const auto& [n, v] : Options)
        if (n == name)
            return v;
    return {};
}

void TEngineEntry::SetOption(const std::string& name, const std::string& value)
{
    auto at = std::find_if(Options.begin(), Options.end(), [&](const auto& o) { return o.first == name; });
    if (value.empty()) {
        if (at != Options.end())
            Options.erase(at);
    } else if (at != Options.end()) {
        at->second = value;
    } else {
        Options.emplace_back(name, value);
    }
}

const TEngineEntry* TEngineList::Find(const std::string& name) const
{
    for (const TEngineEntry& e : Entries)
        if (e.Name == name)
            return &e;
    return nullptr;
}

TEngineEntry* TEngineList::Find(const std::string& name)
{
    return const_cast<TEngineEntry*>(std::as_const(*this).Find(name));
}

const TEngineEntry& TEngineList::ForPlay() const
{
    const TEngineEntry* e = Find(PlayEngine);
    return e ? *e : Entries.front();
}

const TEngineEntry& TEngineList::ForAnalysis() const
{
    const TEngineEntry* e = Find(AnalysisEngine);
    return e ? *e : Entries.front();
}

std::string TEngineList::FreeName(const std::string& name) const
{
    if (!Find(name))
        return name;
    for (int n = 2;; ++n) {
        const std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!Find(candidate))
            return candidate;
    }
}

TEngineEntry SettingsEngineEntry(const TEngineSettings& settings)
{
    TEngineEntry entry;
    const std::string name = std::filesystem::path(settings.EngineFileName).filename().string();
    entry.Name = name.empty() ? settings.EngineFileName : name;
    entry.Program = settings.EngineFileName;
    entry.Protocol = settings.EngineProtocol;
    entry.Options = ParseEngineOptions(settings.EngineOptions);
    entry.FromSettings = true;
    return entry;
}
