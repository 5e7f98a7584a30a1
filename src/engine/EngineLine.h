#pragma once

#include <string>
#include <string_view>
#include <vector>

// What one line of engine output is, read once at the edge of the engine link
// so that the layers above never split protocol text again.
enum class TEngineLineKind { Other, UciOk, ReadyOk, IdName, Info, BestMove };

struct TEngineLine {
    TEngineLineKind Kind = TEngineLineKind::Other;
    std::string Text; // the line in the front end's own dialect (ranks 0 to 9)
    // BestMove: the word after "bestmove " ("" unless the keyword is followed
    // by a blank), and the move and the predicted reply as codes, 0 when absent
    // or when the word is not exactly a pair of board squares.
    std::string MoveText;
    int Move = 0;
    int Ponder = 0;
    // IdName: the engine's name.
    std::string Name;
};

// Reads one line of output (already in the front end's dialect). The kind is
// decided by how the line starts, as the driver has always read it; a move word
// is only read after "bestmove" and a blank.
TEngineLine ParseEngineLine(std::string_view text);
// The same, taking the text over instead of copying it.
TEngineLine ReadEngineLine(std::string&& text);

// One batch of engine output: the complete lines of one read, as the driver
// reads them (Lines) and as they crossed the pipe (Raw), index for index.
struct TEngineBatch {
    std::vector<TEngineLine> Lines;
    std::vector<std::string> Raw;
};
