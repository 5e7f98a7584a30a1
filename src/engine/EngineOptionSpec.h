#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One option as an engine announces it during the handshake, in either form:
//   option name Skill Level type spin default 20 min -20 max 20   (UCI)
//   option Skill_Level type spin default 20 min -20 max 20        (UCCI)
struct TEngineOptionSpec {
    // File and Path are strings naming a file or a folder, so that the options
    // dialog can offer a chooser: engines say "type filename", "type file" or
    // "type path", or a plain string whose name says so (see ParseOptionLine).
    enum TType { Spin, Check, Combo, String, Button, File, Path };

    std::string Name;
    TType Type = String;
    std::string Default; // "" when not given, and for "default <empty>"
    // Spin: the bounds, the lowest and highest long long where not given or
    // not a whole number; an engine may send min above max (see
    // ValidOptionValue). 0 for the other types.
    long long Min = 0, Max = 0;
    std::vector<std::string> Vars; // Combo: the choices, in the order sent, empty ones left out
};

// Reads one "option" line; nullopt for any other line, and for an option
// without a name, without a type or of a type not listed above ("label" and
// the like). Words of a name are kept with the blanks between them. After the
// type, "default", "min", "max" and "var" each take the words up to the next
// of these keywords, except that a string's default takes the rest of the line
// (a path may hold any word). A plain string whose name contains "file" is a
// File; else one whose name contains "path", "folder" or "directory", or
// "dir"/"dirs" ending a word (Dir, BookDir, egtb_dir, but not Direction), is a
// Path; letter case does not matter.
std::optional<TEngineOptionSpec> ParseOptionLine(std::string_view line);

// Whether value can be sent for the option: a spin takes a whole number within
// [Min, Max] (any whole number when Min > Max, bounds an engine cannot mean); a
// check takes "true" or "false"; a combo one of its choices or its default,
// letter case aside; a string, file or path any text without a line break; a
// button anything. On refusal, why (when given) gets a short reason for the
// user in UTF-8; on success it is cleared.
bool ValidOptionValue(const TEngineOptionSpec& spec, std::string_view value, std::string* why = nullptr);

// The options among the lines of a handshake, in the order announced; other
// lines are skipped, and so is a later announcement of a name already read.
std::vector<TEngineOptionSpec> ReadOptionSpecs(const std::vector<std::string>& lines);

// Whether two option names are the same: letter case aside, and with '_' and
// ' ' taken as equal ("Skill_Level" is "Skill Level").
bool SameOptionName(std::string_view a, std::string_view b);

// The option of that name (compared as SameOptionName does), or nullptr.
const TEngineOptionSpec* FindOption(const std::vector<TEngineOptionSpec>& specs, std::string_view name);
