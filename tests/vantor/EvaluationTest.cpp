// The evaluation: colour and wing symmetry, its leaf sum, and the endings it scales down.
#include "Evaluation.h"
#include "EngineBoard.h"
#include "TestPositions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

// The board text split at its rows, and joined again.
std::vector<std::string> Rows(const std::string& board)
{
    std::vector<std::string> rows;
    size_t from = 0;
    for (size_t at; (at = board.find('/', from)) != std::string::npos; from = at + 1)
        rows.push_back(board.substr(from, at - from));
    rows.push_back(board.substr(from));
    return rows;
}

std::string Join(const std::vector<std::string>& rows)
{
    std::string s;
    for (const std::string& r : rows)
        s += (s.empty() ? "" : "/") + r;
    return s;
}

// The same position with the colours swapped: the board turned half round,
// every piece given to the other side, and the other side to move.
std::string ColourFlipped(const std::string& fen)
{
    const size_t space = fen.find(' ');
    std::vector<std::string> rows = Rows(fen.substr(0, space));
    std::reverse(rows.begin(), rows.end());
    for (std::string& r : rows) {
        std::reverse(r.begin(), r.end());
        for (char& c : r)
            c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
    }
    return Join(rows) + (fen[space + 1] == 'w' ? " b" : " w");
}

// The same position seen in a mirror: every file from the other wing.
std::string Mirrored(const std::string& fen)
{
    const size_t space = fen.find(' ');
    std::vector<std::string> rows = Rows(fen.substr(0, space));
    for (std::string& r : rows)
        std::reverse(r.begin(), r.end());
    return Join(rows) + fen.substr(space);
}

int EvaluateFen(const std::string& fen)
{
    TccPosition pos;
    EXPECT_TRUE(pos.LoadFen(fen)) << fen;
    TEngineBoard board;
    board.SetPosition(pos);
    return board.Evaluate();
}

TEST(Evaluation, IsTheSameForEitherColourAndEitherWing)
{
    for (const std::string& fen : RandomGameFens(80, 41, 160)) {
        const int score = EvaluateFen(fen);
        EXPECT_EQ(EvaluateFen(ColourFlipped(fen)), score) << fen << " and " << ColourFlipped(fen);
        EXPECT_EQ(EvaluateFen(Mirrored(fen)), score) << fen << " and " << Mirrored(fen);
    }
}

TEST(Evaluation, TheLeafSumIsTheWeightedFeatures)
{
    // What the tuner fits (features times weights) is what the engine plays with.
    struct TSink {
        std::span<const int, kWeightCount> W;
        int* Seen;
        long Plain = 0, Late = 0;
        void Add(int i, int v) { Plain += long(W[i]) * v, Seen[i] += v != 0; }
        void AddLate(int i, int v) { Late += long(W[i]) * v, Seen[i] += v != 0; }
    };
    int seen[kWeightCount] = {};
    for (const std::string& fen : RandomGameFens(60, 43, 160)) {
        TccPosition pos;
        pos.LoadFen(fen);
        TSink sink {DefaultWeights(), seen};
        LeafFeatures(pos, sink);
        EXPECT_EQ(LeafEval(pos, DefaultWeights()), sink.Plain + sink.Late * Lateness(pos) / kLateMax) << fen;
    }
    for (int i = kWeightMobility; i < kWeightLatePst; ++i)
        EXPECT_GT(seen[i], 0) << "weight " << i << " has a feature that some position shows";
}

TEST(Evaluation, EndingsTheSideAheadCannotWinAreScaledDown)
{
    struct TCase {
        const char* Fen;
        int Scale; // for red ahead
    };
    const TCase cases[] = {
        {"4k4/9/9/9/9/9/9/9/9/3AK4 w", 0}, // an advisor cannot mate
        {"2bakab2/9/9/9/9/9/9/9/9/3RK4 w", 2}, // a rook against full defenders
        {"2bakab2/9/9/9/9/4P4/9/9/9/3RK4 w", 16}, // with a pawn it can be won
        {"3k5/9/9/9/9/9/9/9/9/3RK4 w", 16}, // a rook against a bare king wins
        {"3ak4/9/9/9/9/9/9/9/9/3NK4 w", 2}, // a knight against an advisor
        {"3k5/9/9/9/9/9/9/9/9/3NK4 w", 16}, // a knight against a bare king
        {"2bak4/9/9/9/9/9/9/9/9/2RNK4 w", 16}, // a rook and a knight
    };
    for (const TCase& c : cases) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(c.Fen)) << c.Fen;
        EXPECT_EQ(DrawScale(pos, 100), c.Scale) << c.Fen;
        // The same ending with the colours swapped: black ahead.
        TccPosition flipped;
        ASSERT_TRUE(flipped.LoadFen(ColourFlipped(c.Fen)));
        EXPECT_EQ(DrawScale(flipped, -100), c.Scale) << ColourFlipped(c.Fen);
    }
}

} // namespace
