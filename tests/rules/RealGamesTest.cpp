// Every move of a collection of real engine games (GBK files, Chinese moves)
// reads, replays legally and is written back exactly as the file has it.
#include "TestPositions.h"

#include "rules/Gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::filesystem::path GamesFolder()
{
    return std::filesystem::path(KELMIRA_SOURCE_DIR) / ".." / "shared" / "games";
}

// The Chinese move texts of a game file, in order (tags, numbers and results skipped).
std::vector<std::string> MoveTexts(const std::filesystem::path& file, std::string& result)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> moves;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("[Result \"", 0) == 0)
            result = line.substr(9, line.find('"', 9) - 9);
        if (line.empty() || line[0] == '[')
            continue;
        std::istringstream words(line);
        std::string w;
        while (words >> w)
            if (w.size() == 8 && (static_cast<unsigned char>(w[0]) & 0x80))
                moves.push_back(w);
    }
    return moves;
}

TEST(RealGames, EveryMoveReplaysLegallyAndReadsBackUnchanged)
{
    const std::filesystem::path folder = GamesFolder();
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "no game collection at " << folder;

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".pgn")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 100u);

    size_t totalMoves = 0, matesSeen = 0;
    for (const auto& file : files) {
        std::string result;
        const std::vector<std::string> texts = MoveTexts(file, result);
        ASSERT_FALSE(texts.empty()) << file;

        TccPosition pos;
        for (const std::string& t : texts) {
            THistoryMove e;
            e.ChineseText = t;
            pos.m_MoveList.push_back(e);
        }
        pos.ReplayChinese();
        ASSERT_EQ(ConsistencyFault(pos), "") << file;

        // Walk the game again and test each replayed move where it was played.
        TccPosition walk;
        for (int i = 1; i <= pos.LastIndex(); ++i) {
            const THistoryMove& e = pos.m_MoveList[i];
            ASSERT_TRUE(walk.IsLegalMove(e.SrcSq, e.DstSq)) << file << " move " << i << " " << GbkToUtf8(texts[i - 1]);
            ASSERT_EQ(e.ChineseText, texts[i - 1]) << file << " move " << i << " " << GbkToUtf8(texts[i - 1])
                                                   << " written as " << GbkToUtf8(e.ChineseText);
            walk.AppendMove(MakeMoveCode(e.SrcSq, e.DstSq));
        }
        totalMoves += texts.size();
        // A decisive game that ends with the loser to move and mated.
        if ((result == "1-0" && walk.m_Side == 1) || (result == "0-1" && walk.m_Side == 0))
            matesSeen += walk.IsMated();
    }
    EXPECT_GT(totalMoves, 100000u);
    EXPECT_GT(matesSeen, 0u);
}

} // namespace
