#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The INI text of the settings file, read and written without disturbing what
// the user wrote. Sections and keys are matched as written (case counts);
// lines starting with ";" or "#" are comments; a UTF-8 byte-order mark at the
// start is skipped.

// The keys of one section and their values. A value is the text after the
// first "=", without the blanks around it; a value in double quotes loses its
// quotes, and inside them a backslash keeps the character after it. A later
// line of the same key wins. A missing file or section gives an empty map.
std::map<std::string, std::string> ReadIniSection(const std::filesystem::path& file, const std::string& section);
// The same on the file's text.
std::map<std::string, std::string> ReadIniText(const std::string& text, const std::string& section);

// Sets keys of one section, keeping every other line (and its line ends) as it
// is: a key present is rewritten in place (every line of it, in every part of
// a section that stands more than once), a missing key is added after the
// section's last key, and the section is added at the end when missing. The
// file is made when missing; its lines end as its first line does.
void WriteIniKeys(const std::filesystem::path& file, const std::string& section,
    const std::vector<std::pair<std::string, std::string>>& keys);
// The same on the file's text: the new text, every line ended by LF (and CR where the first line has one).
std::string SetIniKeys(
    const std::string& text, const std::string& section, const std::vector<std::pair<std::string, std::string>>& keys);

// Reads a value as a whole number ("+3", "-1", "17") into number; false, with
// number untouched, when the text is no whole number that fits an int.
bool ParseIniInt(const std::string& value, int& number);
