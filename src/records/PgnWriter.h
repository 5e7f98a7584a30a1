#pragma once

#include "rules/ccPosition.h"

#include <string>

// The PGN text of a game as the program writes it: GBK bytes, CR LF line
// ends, the twelve tag lines, an empty line, then one line per move pair
// counted from entry 1 ("%d. %s  %s"). Every history entry is written.
std::string MakePgnText(const TccPosition& game);

// The tag lines and the empty line alone (the head of the game journal).
std::string MakePgnTags(const TccPosition& game);

// Creates or replaces the file and writes the game; raises "File not open!"
// (std::runtime_error) when the file cannot be created.
void WritePgnFile(const std::string& path, const TccPosition& game);

// The move list as the panel shows it: four plies to a line in fixed slots
// ("%4d. %s", "  %s", "  %4d. %s", "  %s\n"), plies 1 to the last entry. GBK.
std::string MoveListText(const TccPosition& game);

// The clipboard texts: the shown position, and the game list (a FEN tag line,
// then one Chinese move per line, every entry).
std::string PositionClipText(const TccPosition& game);
std::string GameListClipText(const TccPosition& game);
