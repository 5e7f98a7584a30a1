#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The nine tags a game carries (GBK bytes, as in the file they came from).
struct TccGameTags {
    std::string Event, Site, Date, Round, Red, RedTeam, Black, BlackTeam, Result;
    // Further tags of the file (name, value), in their order; the program's
    // own (Game, FEN, SetUp) are not among them.
    std::vector<std::pair<std::string, std::string>> OtherTags;
};

// One tag: its PGN name and the field that holds it.
struct TGameTag {
    const char* Name;
    std::string TccGameTags::*Field;
};

// The nine tags in the order game files write them. Every reader, writer and
// editor of tags walks this table, so a tag is named in one place only.
inline constexpr std::array<TGameTag, 9> kGameTags = {{
    {"Event", &TccGameTags::Event},
    {"Site", &TccGameTags::Site},
    {"Date", &TccGameTags::Date},
    {"Round", &TccGameTags::Round},
    {"Red", &TccGameTags::Red},
    {"RedTeam", &TccGameTags::RedTeam},
    {"Black", &TccGameTags::Black},
    {"BlackTeam", &TccGameTags::BlackTeam},
    {"Result", &TccGameTags::Result},
}};

// True when the two tag names are the same, ASCII case ignored.
bool SameTagName(std::string_view a, std::string_view b);
// The tag of that name, ASCII case ignored; nullptr when there is none.
const TGameTag* FindGameTag(std::string_view name);
