#pragma once

#include <string>

// What reading one game's moves came to. A game whose moves stop early keeps
// the moves before the stop; the note says how many and what stopped it, so
// that the window and the tools can tell the user.
struct TGameReadNote {
    enum TStop {
        stNone, // every move of the record was read
        stNotAMove, // StoppedAt is no move text in any form the reader knows
        stIllegal, // StoppedAt names no legal move in its position
        stDamaged, // the record breaks off (a binary file cut short or corrupt)
    };
    TStop Stop = stNone;
    int MovesKept = 0;
    std::string StoppedAt; // GBK, as in the record (for a binary record: the move's coordinates)
    // Variations cut short (when the record's tree was read), and the first
    // text that cut one.
    int VariationsCut = 0;
    std::string VariationStoppedAt;
};

// The user's message for a game that stopped early (UTF-8), or an empty text
// when every move was read.
std::string DescribeReadNote(const TGameReadNote& note);
