// Writing moves in WXF: the texts WXF players expect, and every text read
// back by ReadMoveText as the move it was written for.
#include "rules/ccPosition.h"

#include "TempDir.h"
#include "TestPositions.h"
#include "rules/ccMoveGen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Red rooks on b0 and b5 (file 8), a black pawn on b7.
constexpr const char* kTandemRooks = "3k5/9/1p7/9/1R7/9/9/9/9/1R2K4 w";
// Black cannons on b7 and b5 (black's file 2); b5 is the front one.
constexpr const char* kTandemCannons = "4k4/9/1c7/9/1c7/9/9/9/9/3K5 b";
// Red horses on c3 and c1 (file 7); both can reach file 6 going forward.
constexpr const char* kTandemHorses = "3k5/9/9/9/9/9/2N6/9/2N6/4K4 w";
// Red pawns on file 5: three (e5 to e7), four (e5 to e8), five (e3, e5 to e8).
constexpr const char* kThreePawns = "3k5/9/4P4/4P4/4P4/9/9/9/9/4K4 w";
constexpr const char* kFourPawns = "3k5/4P4/4P4/4P4/4P4/9/9/9/9/4K4 w";
constexpr const char* kFivePawns = "3k5/4P4/4P4/4P4/4P4/9/4P4/9/9/5K3 w";
// Red pawns on two files: three on file 3 (g5 to g7) and two on file 7 (c5 c6).
constexpr const char* kTwoPawnFiles = "4k4/9/6P2/2P3P2/2P3P2/9/9/9/9/3K5 w";
// Black pawns on d4 and d3 (black's file 4); d3 is the front one.
constexpr const char* kBlackPawns = "4k4/9/9/9/9/3p5/3p5/9/9/5K3 b";
// Edited positions: red advisors on d0 and d1, red elephants on c5 and c6 across
// the river, where the plain text would name either piece of the pair.
constexpr const char* kStackedAdvisors = "5k3/9/9/9/9/9/9/9/3A5/3AK4 w";
constexpr const char* kStackedElephants = "3k5/9/9/2B6/2B6/9/9/9/9/4K4 w";

struct TCase {
    const char* Fen;
    const char* Before; // coordinate moves played first, separated by spaces
    const char* Iccs;
    const char* Wxf;
};

TccPosition Position(const TCase& c)
{
    std::vector<std::string> before;
    std::istringstream words(c.Before);
    for (std::string w; words >> w;)
        before.push_back(w);
    return PlayMoves(c.Fen, before);
}

TEST(WxfWrite, WritesTheTextsWxfUses)
{
    const char* start = TccPosition::StartFen;
    const TCase cases[] = {
        // red's opening moves
        {start, "", "h2e2", "C2.5"},
        {start, "", "b0c2", "H8+7"},
        {start, "", "c3c4", "P7+1"},
        {start, "", "f0e1", "A4+5"},
        {start, "", "g0e2", "E3+5"},
        {start, "", "e0e1", "K5+1"},
        {start, "", "i0i2", "R1+2"},
        {start, "", "b2b9", "C8+7"},
        {start, "h0g2 h9g7", "i0h0", "R1.2"},
        {"3k5/9/9/9/9/9/9/9/9/4K4 w", "", "e0f0", "K5.4"},
        // black's moves, from black's side of the board
        {start, "h2e2", "h9g7", "H8+7"},
        {start, "h2e2", "b7e7", "C2.5"},
        {start, "h2e2", "c6c5", "P3+1"},
        {start, "h2e2", "f9e8", "A6+5"},
        {start, "h2e2", "g9e7", "E7+5"},
        {start, "h2e2", "e9e8", "K5+1"},
        {start, "h2e2", "a9a7", "R1+2"},
        {start, "h2e2 h9g7 h0g2", "h7h9", "C8-2"},
        // two rooks, cannons or horses on a file: front + and rear -, even
        // where only one of them could make the move
        {kTandemRooks, "", "b5b6", "R++1"},
        {kTandemRooks, "", "b5b4", "R+-1"},
        {kTandemRooks, "", "b0b3", "R-+3"},
        {kTandemRooks, "", "b5c5", "R+.7"},
        {kTandemRooks, "", "b0c0", "R-.7"},
        {kTandemCannons, "", "b5b4", "C++1"},
        {kTandemCannons, "", "b7b6", "C-+1"},
        {kTandemCannons, "", "b7b8", "C--1"},
        {kTandemCannons, "", "b5e5", "C+.5"},
        {kTandemHorses, "", "c3d5", "H++6"},
        {kTandemHorses, "", "c1d3", "H-+6"},
        {kTandemHorses, "", "c3b1", "H+-8"},
        {kTandemHorses, "", "c1a0", "H--9"},
        // tandem pawns on one file; the middle of three or five by its file
        {kThreePawns, "", "e7f7", "P+.4"},
        {kThreePawns, "", "e6f6", "P5.4"},
        {kThreePawns, "", "e5d5", "P-.6"},
        {kThreePawns, "", "e7e8", "P++1"},
        {kFourPawns, "", "e8f8", "++.4"},
        {kFourPawns, "", "e7f7", "P+.4"},
        {kFourPawns, "", "e6f6", "P-.4"},
        {kFourPawns, "", "e5f5", "--.4"},
        {kFivePawns, "", "e8f8", "++.4"},
        {kFivePawns, "", "e7f7", "P+.4"},
        {kFivePawns, "", "e6f6", "P5.4"},
        {kFivePawns, "", "e5f5", "P-.4"},
        {kFivePawns, "", "e3e4", "--+1"},
        {kBlackPawns, "", "d3e3", "P+.5"},
        {kBlackPawns, "", "d4e4", "P-.5"},
        {kBlackPawns, "", "d3d2", "P++1"},
        // tandem pawns on two files: the file, then front, rear or middle
        {kTwoPawnFiles, "", "g7f7", "3+.4"},
        {kTwoPawnFiles, "", "g6f6", "33.4"},
        {kTwoPawnFiles, "", "g5f5", "3-.4"},
        {kTwoPawnFiles, "", "c6d6", "7+.6"},
        {kTwoPawnFiles, "", "c5d5", "7-.6"},
        // advisors and elephants keep their file where the direction tells
        // them apart, and take + and - where it does not
        {"3k5/9/9/9/9/9/9/5A3/9/4KA3 w", "", "f0e1", "A4+5"},
        {"3k5/9/9/9/9/9/9/5A3/9/4KA3 w", "", "f2e1", "A4-5"},
        {kStackedAdvisors, "", "d1e2", "A++5"},
        {kStackedAdvisors, "", "d0e1", "A-+5"},
        {kStackedElephants, "", "c6e8", "E++5"},
        {kStackedElephants, "", "c5e7", "E-+5"},
    };
    for (const TCase& c : cases) {
        TccPosition pos = Position(c);
        const std::string before = pos.GetFen();
        const int move = TccPosition::IccsToMove(c.Iccs);
        ASSERT_TRUE(pos.IsLegalMove(SrcOf(move), DstOf(move))) << c.Iccs << " in " << c.Fen;
        EXPECT_EQ(pos.MoveToWxf(move), c.Wxf) << c.Iccs << " in " << c.Fen << " after " << c.Before;
        EXPECT_EQ(pos.GetFen(), before) << "writing leaves the position as it was";
    }
}

TEST(WxfWrite, NothingForAMoveThatIsNotLegal)
{
    TccPosition pos;
    for (const char* iccs : {"h2e9", "h9g7", "e0e2", "c3b3", "a0a9"})
        EXPECT_EQ(pos.MoveToWxf(TccPosition::IccsToMove(iccs)), "") << iccs;
    EXPECT_EQ(pos.MoveToWxf(0), "");
}

// The move of position pos that text names, or 0.
int ReadBack(TccPosition& pos, const std::string& text)
{
    int move = 0;
    return pos.ReadMoveText(text, move) == TccPosition::mrMove ? move : 0;
}

TEST(WxfWrite, EveryLegalMoveOfRandomPositionsReadsBack)
{
    // Played positions, and pieces put anywhere as an edited position may
    // have them (two advisors or elephants on one file both able to move).
    std::vector<std::string> fens = RandomGameFens(150, 23, 160);
    for (const std::string& fen : RandomPlacementFens(400, 29))
        fens.push_back(fen);
    int checked = 0;
    for (const std::string& fen : fens) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(fen));
        for (int move : GenerateLegalMoves(pos)) {
            const std::string text = pos.MoveToWxf(move);
            ASSERT_EQ(text.size(), 4u) << fen << " " << TccPosition::MoveToIccs(move);
            ASSERT_EQ(ReadBack(pos, text), move) << fen << " " << text;
            ++checked;
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST(WxfWrite, EveryMoveOfMasterGamesReadsBack)
{
    const std::filesystem::path archive
        = std::filesystem::path(KELMIRA_SOURCE_DIR) / ".." / "shared" / "masters" / "ccpd-masters.tar.xz";
    if (!std::filesystem::exists(archive))
        GTEST_SKIP() << "no ../shared/masters";
    // The first 2000 games (Big5 files, Chinese moves).
    const TTempDir dir;
    const std::string unpack = "tar -xJf '" + archive.string() + "' -C '" + dir.Path().string()
        + "' --wildcards 'games/0[01]*.pgn' games/02000.pgn";
    ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;

    int games = 0, moves = 0, tandems = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "games")) {
        std::ifstream in(entry.path(), std::ios::binary);
        TccPosition pos;
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("[FEN \"", 0) == 0) {
                ASSERT_TRUE(pos.LoadFen(line.substr(6, line.find('"', 6) - 6))) << entry.path();
            }
            if (line.empty() || line[0] == '[')
                continue;
            std::istringstream words(line);
            for (std::string w; words >> w;) {
                if (w.size() != 8 || !(static_cast<unsigned char>(w[0]) & 0x80))
                    continue;
                const int move = ReadBack(pos, w);
                ASSERT_NE(move, 0) << entry.path() << " move " << moves;
                const std::string text = pos.MoveToWxf(move);
                ASSERT_EQ(ReadBack(pos, text), move)
                    << entry.path() << " " << TccPosition::MoveToIccs(move) << " " << text << " in " << pos.GetFen();
                tandems += text[1] < '1' || text[1] > '9';
                pos.AppendMove(move);
                ++moves;
            }
        }
        ++games;
    }
    EXPECT_EQ(games, 2000);
    EXPECT_GT(moves, 100000);
    EXPECT_GT(tandems, 0) << "the games hold pieces in tandem";
}

} // namespace
