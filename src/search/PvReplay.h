#pragma once

#include "rules/ccPosition.h"

#include <string>
#include <vector>

// A search line replayed on a game of its own, as the "主要变例" panel shows
// it: the line's start position, then its coordinate moves played in turn.

// Plays the coordinate words of moves (separated by spaces) from fen into
// game. The game ends before the first word that names no move or whose move
// is not legal where it stands, so a stale or cut line still shows its sound
// beginning. False, with game untouched, when the FEN cannot be read.
bool ReplaySearchLine(const std::string& fen, const std::string& moves, TccPosition& game);
// The same with the coordinate words one by one.
bool ReplaySearchLine(const std::string& fen, const std::vector<std::string>& moves, TccPosition& game);

// The texts of the replay's move list, one per history entry from the start
// entry on: the move number before every second entry, right-aligned in three
// places (blank for the others), a space, then the entry's Chinese text (GBK).
// In a fixed-pitch font the moves stand in one column.
std::vector<std::string> ReplayListTexts(const TccPosition& game);

// The panel's caption, "主要变例:层数=%s,分数=%s,时间=%s" filled in (UTF-8).
std::string ReplayCaption(int depth, const std::string& score, const std::string& time);
