#pragma once

#include "records/GameTree.h"
#include "records/ReadNote.h"
#include "rules/ccPosition.h"

#include <string>
#include <string_view>

// XQF game files, the binary format of most Chinese game collections: a
// header of 1024 bytes (tags, result, the 32 piece squares of the start
// position) and then the move tree, one record per move with its comment.
// Every version is read: the plain early ones (version byte below 11) and the
// keyed later ones, whose piece squares, move squares and comment lengths are
// hidden behind keys the header carries. Files are written in the plain
// version 10, which every reader knows.

// Reads an XQF game into game: tags, start position, main line. False when the
// bytes are no XQF file or hold no position (then game is untouched). A record
// that stops early (an illegal move, a square off the board, a file cut short)
// keeps the moves before it, and note says why (records/ReadNote.h).
//
// A file whose main line yields no move at all is no game, as for PGN files:
// false, game untouched, and note tells whether the file simply had no move
// or what stopped its first one.
//
// With a tree, a file that loads also gives its whole move tree there: every
// variation and every comment (GBK as stored, less trailing zero bytes; the
// start record's comment is the root's). The tree's main line is the game's
// history, and it is the line shown. A variation move that is illegal where it
// stands, or off the board, cuts its variation there: what follows it in that
// branch is left out, the variations after it are read on. A main-line move
// that stops the game also cuts the variations in its place, and a file that
// breaks off ends the tree where it breaks. note.VariationsCut counts the cut
// variations and VariationStoppedAt names the first illegal one's move. The
// game is the same with or without a tree, and a tree left out costs nothing.
bool LoadXqfBytes(TccPosition& game, std::string_view bytes, TGameReadNote& note, TGameTree* tree = nullptr);
bool LoadXqfFile(TccPosition& game, const std::string& path, TGameReadNote& note, TGameTree* tree = nullptr);

// The XQF file (version 10, without keys) of game's tags and start position and
// of the moves and comments of tree, whose moves must be moves of that start
// position. Texts longer than their header field are cut at a whole GBK
// character; a result other than 1-0, 0-1 and 1/2-1/2 is written as unknown.
std::string MakeXqfBytes(const TccPosition& game, const TGameTree& tree);
// Writes MakeXqfBytes to path by way of a new file beside it that then takes
// its place, so that a file already there is replaced whole or not at all.
// Throws std::runtime_error("File not open!") when the file cannot be written;
// nothing is left behind then.
void WriteXqfFile(const std::string& path, const TccPosition& game, const TGameTree& tree);
