#pragma once

#include <string>
#include <string_view>
#include <vector>

// One start of a match game: a position and the moves played into it first.
struct TMatchOpening {
    std::string Fen;
    std::vector<int> Moves;
};

// Reads an opening set: one opening a line, each either a FEN or coordinate
// moves from the start position ("h2e2 h9g7"), optionally followed by
// "# comment"; blank lines and lines starting with '#' are skipped. On a line
// that is neither, or names an illegal move, returns false with error naming
// the line ("line 3: illegal move h2h3") and leaves openings as it was.
bool ReadMatchOpenings(std::string_view text, std::vector<TMatchOpening>& openings, std::string& error);
