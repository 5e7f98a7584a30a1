#pragma once

#include "rules/ccPosition.h"

#include <string>
#include <vector>

// The tags read from a PGN text (GBK bytes, as in the file).
struct TccPgn : TccGameTags {
    std::string FEN;
};

// Lines of a text; lines end at CR, LF or CR LF.
std::vector<std::string> SplitTextLines(const std::string& text);

// Reads tag lines and move tokens: fills the tags, loads a FEN tag into the
// position at once, and appends one history entry per 8-byte move token (only
// ChineseText filled). Reading stops at a result token or the next game's tags.
void ReadPgnLines(TccPgn& pgn, TccPosition& position, const std::vector<std::string>& lines);

// A file's bytes as GBK text: a UTF-8 file (with or without a byte-order mark)
// is converted, anything else is taken as GBK.
std::string FileTextAsGbk(const std::string& bytes);

// Loads a PGN file into position as the Open command does: start position,
// reading, replay, tags, and the game cut before its first unreadable or
// illegal move. False when the file cannot be read or yields no move.
bool LoadPgnFile(TccPosition& position, const std::string& path);
// The same on text already in memory (for pasting and tests).
bool LoadPgnText(TccPosition& position, const std::string& gbkText);

// Cuts the history before the first move that is not legal where it stands;
// leaves Index on the last entry and the board there.
void CutAtFirstIllegalMove(TccPosition& position);
