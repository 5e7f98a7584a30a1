// Perft counts checked against an independent engine (Debian's fairy-stockfish).
#include "TestPositions.h"

#include "rules/ccMoveGen.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

const char* OraclePath()
{
    for (const char* p : {"/usr/games/fairy-stockfish", "/usr/bin/fairy-stockfish"})
        if (std::filesystem::exists(p))
            return p;
    return nullptr;
}

// Runs the oracle on every FEN at the given depth; returns its node counts in order.
std::vector<uint64_t> OraclePerft(const char* oracle, const std::vector<std::string>& fens, int depth)
{
    const TTempDir temp;
    const std::string dir = temp.Path().string();
    {
        std::ofstream in(dir + "/in.txt");
        in << "uci\nsetoption name UCI_Variant value xiangqi\n";
        for (const std::string& fen : fens)
            in << "position fen " << fen << " - - 0 1\ngo perft " << depth << "\n";
        in << "quit\n";
    }
    const std::string command = std::string(oracle) + " < " + dir + "/in.txt > " + dir + "/out.txt 2>&1";
    std::vector<uint64_t> counts;
    if (std::system(command.c_str()) == 0) {
        std::ifstream out(dir + "/out.txt");
        std::string line;
        while (std::getline(out, line))
            if (line.rfind("Nodes searched: ", 0) == 0)
                counts.push_back(std::stoull(line.substr(16)));
    }
    return counts;
}

TEST(PerftOracle, AgreesWithFairyStockfish)
{
    const char* oracle = OraclePath();
    if (!oracle)
        GTEST_SKIP() << "fairy-stockfish is not installed";

    std::vector<std::string> fens = {
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b",
        // Facing kings, cannon screens, pawns across the river, a king in check.
        "3k5/9/9/9/9/9/9/9/4R4/4K4 w",
        "4k4/9/4p4/9/9/4p4/4p4/9/4C4/3K5 w",
        "3ak4/4a4/4b4/2P1P1P2/9/9/9/9/4A4/3AK4 w",
        "r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/9/P1P1P1P1P/1CN3NC1/9/R1BAKAB1R w",
        "3k5/2R6/3R5/9/9/9/9/9/9/4K4 b",
        "2bak4/4a4/4b4/p1N1p4/6p2/2P6/4P1c1P/4B4/4A4/2BK1A3 b",
        "4k4/4a4/3a5/9/4C4/9/9/2n6/4p4/3K5 w",
    };
    for (const std::string& fen : RandomGameFens(40, 99, 150))
        fens.push_back(fen);

    const std::vector<uint64_t> expected = OraclePerft(oracle, fens, 3);
    ASSERT_EQ(expected.size(), fens.size()) << "the oracle did not answer every position";
    for (size_t i = 0; i < fens.size(); ++i) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(fens[i]));
        EXPECT_EQ(Perft(pos, 3), expected[i]) << fens[i];
    }
}

} // namespace
