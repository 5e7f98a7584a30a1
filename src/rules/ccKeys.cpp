#include "rules/ccKeys.h"

#include "rules/Assert.h"

namespace {

constexpr uint64_t kKeyData[14 * 256 + 1] = {
#include "rules/ccKeyTable.inc"
};

constexpr uint64_t kSideValue = kKeyData[14 * 256];

// Row of each piece number 16..47 (index piece - 16).
constexpr int kRowOfPiece[32] = {
    0,
    1,
    1,
    2,
    2,
    3,
    3,
    4,
    4,
    5,
    5,
    6,
    6,
    6,
    6,
    6,
    7,
    8,
    8,
    9,
    9,
    10,
    10,
    11,
    11,
    12,
    12,
    13,
    13,
    13,
    13,
    13,
};

constexpr uint8_t MirrorSquare(int sq)
{
    const int r = sq >> 4, f = sq & 15;
    const bool onBoard = r >= 3 && r <= 12 && f >= 3 && f <= 11;
    return onBoard ? static_cast<uint8_t>(r * 16 + (14 - f)) : 0;
}

uint64_t KeyOf(const uint8_t* squares, int side)
{
    uint64_t key = 0;
    for (int p = 16; p < 48; ++p)
        if (squares[p] != 0)
            key ^= kKeyData[kRowOfPiece[p - 16] * 256 + squares[p]];
    if (side == 0)
        key ^= kSideValue;
    return key;
}

} // namespace

TBookKeys GetBookKeys(const uint8_t* pieces, int side)
{
    uint8_t mirrored[48];
    for (int p = 0; p < 48; ++p)
        mirrored[p] = MirrorSquare(pieces[p]);
    return {KeyOf(pieces, side), KeyOf(mirrored, side)};
}

int MirrorMove(int move)
{
    return MirrorSquare((move >> 8) & 255) << 8 | MirrorSquare(move & 255);
}

std::string KeyText(uint64_t key)
{
    // "%016llX", written out: a made book formats millions of keys.
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, key >>= 4)
        text[static_cast<size_t>(i)] = "0123456789ABCDEF"[key & 15];
    return text;
}

uint64_t KeyTableValue(int row, int square)
{
    CC_ASSERT(row >= 0 && row < 14 && square >= 0 && square < 256);
    return kKeyData[row * 256 + square];
}

uint64_t KeySideValue()
{
    return kSideValue;
}
