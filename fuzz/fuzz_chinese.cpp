// Chinese move texts (GBK, Big5 or any bytes) read in a few positions, and
// histories rebuilt from them; move texts written for any pair of squares,
// and WXF texts of the legal moves along a game the bytes choose.
#include "FuzzChecks.h"

#include "rules/ccMoveGen.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const kFens[] = {
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b",
    "3k5/9/9/4P1P2/4P1P2/7R1/9/7R1/9/4K4 w",
    "4k4/9/9/1c7/9/2p1p4/1cp1p4/9/9/3K5 b",
    "3ak4/4a4/4b4/2P1P1P2/9/6N2/9/6N2/4A4/3AK4 w",
    "9/9/9/9/9/9/9/9/9/9 w",
    "3k5/4P4/4P4/4P4/4P4/9/4P4/9/9/5K3 w",
    "3k5/9/6P2/2P3P2/2P3P2/9/1C7/1C7/2N6/2NAKA3 w",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TccPosition pos;
    pos.LoadFen(kFens[data[0] % std::size(kFens)]);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // Every 8-byte text read as a move of the side to move.
    for (size_t at = 0; at < bytes.size(); at += 8) {
        const std::string text = bytes.substr(at, 8);
        const std::string code = TccPosition::ChineseToCode(text);
        Require(code.size() == 4, "a move code has four bytes");
        const int move = pos.CodeToMove(code);
        if (move == 0 || !pos.IsLegalMove(SrcOf(move), DstOf(move)))
            continue;
        // A legal move's own text reads back as the same move.
        const std::string written = pos.MoveToChinese(move);
        Require(pos.CodeToMove(TccPosition::ChineseToCode(written)) == move, "written text reads back");
    }

    // Words of any length read as moves in every form the reader knows: a move
    // it names is legal, and its own text names it again.
    const std::string fen = pos.GetFen();
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find(' ', at);
        if (end == std::string::npos)
            end = bytes.size();
        int move = 0;
        const TccPosition::TMoveTextRead read = pos.ReadMoveText(std::string_view(bytes).substr(at, end - at), move);
        Require(pos.GetFen() == fen, "reading a move text changes nothing");
        Require((read == TccPosition::mrMove) == (move != 0), "a move exactly when one was read");
        if (move != 0) {
            Require(pos.IsLegalMove(SrcOf(move), DstOf(move)), "a move read is legal");
            int again = 0;
            Require(pos.ReadMoveText(pos.MoveToChinese(move), again) == TccPosition::mrMove && again == move,
                "the move's own text reads back");
        }
        at = end + 1;
    }

    // A game the bytes steer: in each position every legal move's WXF text
    // reads back as that move.
    {
        TccPosition walk;
        walk.LoadFen(fen);
        for (size_t at = 0; at < bytes.size() && at < 24; ++at) {
            const std::vector<int> moves = GenerateLegalMoves(walk);
            if (moves.empty())
                break;
            for (int move : moves) {
                const std::string wxf = walk.MoveToWxf(move);
                int again = 0;
                Require(wxf.size() == 4 && walk.ReadMoveText(wxf, again) == TccPosition::mrMove && again == move,
                    "a legal move's WXF text reads back");
            }
            walk.AppendMove(moves[static_cast<uint8_t>(bytes[at]) % moves.size()]);
        }
    }

    // Pairs of bytes as squares: texts spelled on scratch copies.
    auto squares = pos.m_Squares;
    auto pieces = pos.m_Pieces;
    for (size_t at = 0; at + 1 < bytes.size() && at < 64; at += 2) {
        const int move = static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]);
        pos.MoveToChinese(squares.data(), pieces.data(), move, (bytes[at] & 1) != 0);
    }
    RequireConsistent(pos, "MoveToChinese on copies");

    // The texts as a game history, rebuilt without legality tests.
    for (size_t at = 0; at < bytes.size() && at < 8 * 64; at += 8) {
        THistoryMove e;
        e.ChineseText = bytes.substr(at, 8);
        pos.m_MoveList.push_back(e);
    }
    pos.ReplayChinese();
    RequireConsistent(pos, "ReplayChinese");
    Require(pos.Index == pos.LastIndex(), "replay ends at the last entry");
    for (int i = 0; i <= pos.LastIndex(); ++i)
        (void)pos.GetFenAt(i);
    (void)pos.GetEngineFen();
    pos.IsMated();
    return 0;
}
