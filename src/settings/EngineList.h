#pragma once

#include "control/EngineList.h"
#include "control/EngineSettings.h"

#include <filesystem>

// The file that keeps the list beside the settings file: "engines.ini".
std::filesystem::path EngineListFile(const std::filesystem::path& folder);

// The list as kept in file, behind the settings file's own entry (made from
// settings, named by its program's file name, with the options of
// EngineOptions overlaid by the ones kept for it). A missing or unreadable
// file gives the settings file's entry alone. Entries without a name or a
// program are skipped, and so is a second entry of a name.
TEngineList LoadEngineList(const std::filesystem::path& file, const TEngineSettings& settings);
// Writes the list whole (a new file renamed over the old one); false when it
// could not be written, the old file then left as it was.
bool SaveEngineList(const std::filesystem::path& file, const TEngineList& list);
