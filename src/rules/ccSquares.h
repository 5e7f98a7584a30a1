#pragma once

// Cell indexes 0..89 (row by row from the top-left, a9 first, as a board with
// red at the bottom shows them) and board squares (rank * 16 + file).
inline int IndexToSquare(int index)
{
    return 51 + 16 * (index / 9) + index % 9;
}

// -1 for a square off the board.
inline int SquareToIndex(int square)
{
    const int r = (square >> 4) - 3, c = (square & 15) - 3;
    if (square < 0 || square > 255 || r < 0 || r > 9 || c < 0 || c > 8)
        return -1;
    return 9 * r + c;
}
