#pragma once

#include "records/ReadNote.h"
#include "rules/ccPosition.h"

#include <string>
#include <string_view>
#include <vector>

class TGameTree;

// The tags read from a PGN text (GBK bytes, as in the file).
struct TccPgn : TccGameTags {
    std::string FEN;
    bool Tagged = false; // at least one tag line was read
};

// Lines of a text; lines end at CR, LF or CR LF.
std::vector<std::string> SplitTextLines(const std::string& text);

// Reads the game that starts at offset at of a PGN text (GBK) and returns the
// offset where the next game starts (the text's size after the last).
//
// Tags fill pgn (names in any case; a value may run over two lines); a FEN tag
// is loaded into position at once. Each move is played on position as it is
// read (AppendMove): Chinese, coordinate and WXF moves alike, whatever the
// file's Format tag says. Move numbers (1. 1... 1、), NAGs ($1) and !/?
// suffixes are passed over. A result token (* 1-0 0-1 1/2-1/2) or the next
// game's "[" ends the game. The first text that is no move, or no legal move,
// stops the playing: the moves before it stay, and note tells what stopped it.
//
// Comments ({...}, ; to the line's end) and variations in parentheses at any
// depth are passed over, unless tree is given: then it receives the main line
// as played and every variation and comment before the stop. A comment goes
// with the move before it (before the first move: the opening comment; at the
// start of a variation: its first move); comments of one move are joined by a
// line break, each without the blanks around it. A variation is an alternative
// to the move before it; one that holds a text that is no legal move, or
// lies deeper than TGameTree::MaxNesting, is cut there (note counts it) and
// the game reads on after it. A variation is read over the very text that is
// passed over without a tree, so the game is the same either way; moves a
// variation would put after the game's last move are cut too.
size_t ReadPgnGame(std::string_view text, size_t at, TccPgn& pgn, TccPosition& position, TGameReadNote& note,
    TGameTree* tree = nullptr);

// A file's bytes as GBK text, one decision for the whole file: UTF-8 (with
// or without a byte-order mark) and Big5 are converted, GBK is kept. Bytes
// valid both as GBK and as Big5 are read as the one that gives Xiangqi text.
enum TTextEncoding { teGbk, teBig5, teUtf8 };
TTextEncoding GuessTextEncoding(std::string_view bytes);
std::string FileTextAsGbk(const std::string& bytes);

// One game of a PGN text, as the list of a file's games shows it.
struct TPgnGameSummary {
    TccPgn Tags;
    int Moves = 0; // moves read
    TGameReadNote Note;
};
// The games of a text: stretches with tags or moves (a trailing remark after
// the last result is no game). A text without either gives one summary for
// what is there, so that its note can be told.
std::vector<TPgnGameSummary> ListPgnGames(std::string_view gbkText);

// Loads game number `game` (from 0) of a PGN text as the Open command does:
// standard start position, tags, moves up to the first unreadable or illegal
// one (note says), Index on the last entry. False when that game yields no
// move, or the text holds no such game; position is then reset.
// With tree, the tree receives the game's moves, variations and comments, its
// line being the main line (cleared when false is returned).
bool LoadPgnText(TccPosition& position, std::string_view gbkText, TGameReadNote* note = nullptr, int game = 0,
    TGameTree* tree = nullptr);
// The same on a file: false also when the file cannot be read.
bool LoadPgnFile(TccPosition& position, const std::string& path, TGameReadNote* note = nullptr, int game = 0,
    TGameTree* tree = nullptr);
// A file's bytes as GBK text; false when it cannot be read.
bool ReadPgnFileText(const std::string& path, std::string& gbkText);

// Cuts the history before the first move that is not legal where it stands;
// leaves Index on the last entry and the board there.
void CutAtFirstIllegalMove(TccPosition& position);
