// PGN text of any bytes: read, replayed, cut at the first illegal move.
#include "FuzzChecks.h"

#include "records/Pgn.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TccPosition game;
    const bool loaded = LoadPgnText(game, FileTextAsGbk(bytes));
    RequireConsistent(game, "LoadPgnText");
    Require(game.Index == game.LastIndex(), "a loaded game shows its last entry");
    if (loaded) {
        // Every kept move is legal where it stands.
        TccPosition walk;
        walk.LoadFen(game.GetFenAt(0));
        for (int i = 1; i <= game.LastIndex(); ++i) {
            const THistoryMove& e = game.m_MoveList[static_cast<size_t>(i)];
            Require(walk.IsLegalMove(e.SrcSq, e.DstSq), "kept moves are legal");
            walk.AppendMove(MakeMoveCode(e.SrcSq, e.DstSq));
        }
    }
    return 0;
}
