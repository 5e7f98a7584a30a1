#pragma once

// The fixed generator of the position key table.
//
// Values are drawn from SplitMix64 seeded with 0x4B454C4D49524121, row by row
// (row 0 square 0 to square 255, then row 1, ... row 13), then the side value;
// a draw of zero is skipped. Six values are fixed by the book files and replace
// what the generator gives at their places. The output is committed as
// src/rules/ccKeyTable.inc; the generator only documents and checks it.

#include <array>
#include <cstdint>

struct TKeyTableData {
    std::array<std::array<uint64_t, 256>, 14> Rows {};
    uint64_t Side = 0;
};

inline TKeyTableData GenerateKeyTable()
{
    uint64_t state = 0x4B454C4D49524121ULL;
    auto next = [&state]() {
        uint64_t z;
        do {
            state += 0x9E3779B97F4A7C15ULL;
            z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            z ^= z >> 31;
        } while (z == 0);
        return z;
    };
    TKeyTableData t;
    for (auto& row : t.Rows)
        for (auto& v : row)
            v = next();
    t.Side = next();

    t.Side = 0xA0CE2AF90C452F58ULL;
    t.Rows[0][0xC7] = 0x2D67375E4CCD7677ULL;
    t.Rows[7][0x37] = 0xD081C17C4335E389ULL;
    t.Rows[6][0x97] = 0xFAF9B526A2E49055ULL;
    t.Rows[0][0x00] = 0x7130B4BD8F138026ULL;
    t.Rows[1][0x00] = 0xABD7437EC956585BULL;
    return t;
}
