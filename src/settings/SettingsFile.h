#pragma once

#include "control/EngineSettings.h"

#include <filesystem>
#include <string>

// The settings file "vantorgui.ini", section "engine": read once at start;
// at exit YtAuto and BookAuto are written back and nothing else, so every
// other line stays as the user wrote it. The file is never made at start.
// Flags are written as 1 and 0 and read as true when not 0; a missing file,
// a missing key or a value that is no whole number keeps the default.
class TSettingsFile {
public:
    explicit TSettingsFile(std::filesystem::path file);
    // The write-back, when EnableWriteBack was called.
    ~TSettingsFile();
    TSettingsFile(const TSettingsFile&) = delete;
    TSettingsFile& operator=(const TSettingsFile&) = delete;

    // Reads the keys of section "engine" into the fields below.
    void Read();
    // Has the destructor write the two keys back: the last step of a start
    // that went through, so a start cut short leaves the file alone.
    void EnableWriteBack() { m_WriteBack = true; }
    // Writes YtAuto and BookAuto into section "engine" (the file and the
    // section made when missing).
    void WriteBack() const;

    const std::filesystem::path& Path() const { return m_File; }

    // EngineFileName, EnginePriority, DebugLog, AllowMoveGear, EngineProtocol, EngineOptions.
    TEngineSettings Engine;
    bool YtAuto = true; // "自动打擂"
    bool BookAuto = false; // "自动开局库"
    // The scheme database's password; kept for it alone, never shown or logged.
    std::string ConnectPassword = "quimbel";

private:
    std::filesystem::path m_File;
    bool m_WriteBack = false;
};

// The engine's keys of section "engine" alone, with the defaults of TEngineSettings.
TEngineSettings ReadEngineSettings(const std::filesystem::path& iniFile);
