// MXQ files of any bytes: records, tags, moves replayed and cut where they fail.
#include "FuzzChecks.h"

#include "records/Mxq.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TccPosition game;
    LoadMxqBytes(game, bytes);
    RequireConsistent(game, "LoadMxqBytes");
    Require(game.Index == game.LastIndex(), "a loaded game shows its last entry");
    for (int i = 1; i <= game.LastIndex(); ++i)
        Require(game.m_MoveList[static_cast<size_t>(i)].IccsText.size() == 4, "replayed moves have coordinate texts");
    return 0;
}
