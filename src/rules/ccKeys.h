#pragma once

#include <cstdint>
#include <string>

// Position keys of the opening book: an exclusive-or of fixed values per piece
// kind and square, plus one for red to move, and the key of the left-right
// mirror image.
struct TBookKeys {
    uint64_t Key;
    uint64_t MirrorKey;
};

// pieces: a 48-byte piece list (square of each piece number, 0 when off the
// board); side: 0 red to move, 1 black to move.
TBookKeys GetBookKeys(const uint8_t* pieces, int side);

// The move with both squares mirrored left-right.
int MirrorMove(int move);

// Sixteen upper-case hexadecimal digits, as the book stores keys.
std::string KeyText(uint64_t key);

// The fixed table, for checks: row 0..13, square 0..255; and the side value.
uint64_t KeyTableValue(int row, int square);
uint64_t KeySideValue();
