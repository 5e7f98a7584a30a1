// FEN reading, writing and checking on any text, and the rules on what it sets up.
#include "FuzzChecks.h"

#include "rules/ccKeys.h"
#include "rules/ccMoveGen.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string checked = text;
    const bool accepted = TccPosition::CheckFenText(checked);
    if (accepted)
        Require(checked.size() <= text.size(), "the check only shortens the text");

    TccPosition pos;
    const std::string before = pos.GetFen();
    if (!pos.LoadFen(text)) {
        Require(text.find(' ') == std::string::npos, "only a text without a space is refused");
        Require(pos.GetFen() == before, "a refused text leaves the position");
        return 0;
    }
    RequireConsistent(pos, "LoadFen");
    Require(pos.LastIndex() == 0 && pos.Index == 0, "one start entry");

    // What is written reads back to the same board.
    const std::string fen = pos.GetFen();
    TccPosition again;
    Require(again.LoadFen(fen) && again.GetFen() == fen, "GetFen reads back");
    (void)pos.GetEngineFen();
    (void)GetBookKeys(pos.m_Pieces.data(), pos.m_Side);
    pos.IsInCheck(0);
    pos.IsInCheck(1);
    pos.IsMated();
    RequireConsistent(pos, "IsMated");

    // Every legal move can be written, read back, recorded and taken back.
    const std::vector<int> moves = GenerateLegalMoves(pos);
    for (int move : moves) {
        Require(pos.IsLegalMove(SrcOf(move), DstOf(move)), "generated moves are legal");
        const std::string chinese = pos.MoveToChinese(move);
        Require(chinese.size() == 8, "a Chinese move text is 8 bytes");
        (void)pos.GetEngineFenAfter(SrcOf(move), DstOf(move));
    }
    if (!moves.empty()) {
        pos.AppendMove(moves.front());
        RequireConsistent(pos, "RecordMove");
        (void)pos.GetEngineFen();
        pos.Index = 0;
        pos.SyncToIndex();
        Require(pos.GetFen() == fen, "SyncToIndex returns to the start");
        pos.ReplayChinese();
        RequireConsistent(pos, "ReplayChinese");
    }
    (void)Perft(pos, 1);
    return 0;
}
