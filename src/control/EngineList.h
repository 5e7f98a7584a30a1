#pragma once

#include "control/EngineSettings.h"

#include <string>
#include <utility>
#include <vector>

// One engine the user can choose: what to start, how to speak to it and the
// option values sent at each start (only those the user set).
struct TEngineEntry {
    std::string Name;
    std::string Program; // a path, or a name looked up beside the program and on PATH
    std::string Protocol; // "vantor", "uci" or "ucci"
    std::vector<std::pair<std::string, std::string>> Options; // name and value (read back in name order)
    // The entry of the settings file (EngineFileName, EngineProtocol,
    // EngineOptions): always first, never removed; its program and dialect are
    // the settings file's, only its options can be changed here.
    bool FromSettings = false;

    bool operator==(const TEngineEntry&) const = default;
    // The value kept for an option ("" when none), and setting one ("" removes it).
    std::string Option(const std::string& name) const;
    void SetOption(const std::string& name, const std::string& value);
};

// The engines the user has, and which of them plays and which analyses.
struct TEngineList {
    std::vector<TEngineEntry> Entries; // the settings file's entry first
    std::string PlayEngine; // a name of Entries
    std::string AnalysisEngine;

    bool operator==(const TEngineList&) const = default;
    // The entry of that name, or nullptr.
    const TEngineEntry* Find(const std::string& name) const;
    TEngineEntry* Find(const std::string& name);
    // The entries chosen for play and for analysis; the first entry when the
    // choice names none.
    const TEngineEntry& ForPlay() const;
    const TEngineEntry& ForAnalysis() const;
    // A name for a new entry, unused so far: name itself, or "name (2)", "name (3)", ...
    std::string FreeName(const std::string& name) const;
};

// The settings file's engine as an entry: its program, dialect and
// EngineOptions, named by the program's file name.
TEngineEntry SettingsEngineEntry(const TEngineSettings& settings);
