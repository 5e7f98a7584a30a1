#include "TestPositions.h"

#include "rules/ccMoveGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

TEST(Perft, StartPositionCounts)
{
    const uint64_t expected[] = {1, 44, 1920, 79666, 3290240, 133312995};
    TccPosition pos;
    for (int depth = 0; depth <= 5; ++depth)
        EXPECT_EQ(Perft(pos, depth), expected[depth]) << "depth " << depth;
    EXPECT_EQ(ConsistencyFault(pos), "");
    EXPECT_EQ(pos.GetFen(), TccPosition::StartFen);
}

TEST(Perft, DivideAddsUpToTheTotal)
{
    TccPosition pos;
    const auto divide = PerftDivide(pos, 3);
    EXPECT_EQ(divide.size(), 44u);
    uint64_t total = 0;
    for (const auto& entry : divide)
        total += entry.second;
    EXPECT_EQ(total, 79666u);
}

TEST(Perft, MatedSideHasNoMoves)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3k5/2R6/3R5/9/9/9/9/9/9/4K4 b"));
    EXPECT_EQ(Perft(pos, 1), 0u);
    EXPECT_EQ(Perft(pos, 3), 0u);
}

// The generator and IsLegalMove must agree on every pair of squares, also in
// positions no game can reach.
void ExpectGeneratorMatchesIsLegalMove(const std::string& fen)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen(fen));
    std::set<int> generated;
    for (int m : GenerateLegalMoves(pos))
        EXPECT_TRUE(generated.insert(m).second) << "duplicate " << TccPosition::MoveToIccs(m) << " in " << fen;
    const TccMoveTables& T = MoveTables();
    for (int s = 0; s < 256; ++s) {
        if (!T.OnBoard[s])
            continue;
        for (int d = 0; d < 256; ++d) {
            if (!T.OnBoard[d])
                continue;
            const bool legal = pos.IsLegalMove(s, d);
            const bool listed = generated.count(MakeMoveCode(s, d)) > 0;
            ASSERT_EQ(legal, listed) << TccPosition::MoveToIccs(MakeMoveCode(s, d)) << " in " << fen;
        }
    }
    EXPECT_EQ(pos.GetFen(), fen);
    EXPECT_EQ(ConsistencyFault(pos), "");
}

TEST(MoveGen, AgreesWithIsLegalMoveInGamePositions)
{
    for (const std::string& fen : RandomGameFens(150, 7))
        ExpectGeneratorMatchesIsLegalMove(fen);
}

TEST(MoveGen, AgreesWithIsLegalMoveInEditedPositions)
{
    for (const std::string& fen : RandomPlacementFens(150, 11))
        ExpectGeneratorMatchesIsLegalMove(fen);
}

TEST(MoveGen, IsMatedMeansNoLegalMoveInGamePositions)
{
    int mated = 0;
    for (const std::string& fen : RandomGameFens(400, 3, 200)) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(fen));
        const bool none = GenerateLegalMoves(pos).empty();
        EXPECT_EQ(pos.IsMated(), none) << fen;
        mated += none;
        EXPECT_EQ(pos.GetFen(), fen);
    }
    // Random play ends some games; make sure both answers were exercised.
    EXPECT_GT(mated, 0);
}

} // namespace

namespace {

TEST(MoveGen, CapturesOnlyAreTheCandidatesThatTake)
{
    for (const std::string& fen : RandomGameFens(100, 13)) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(fen));
        int all[kMaxCandidates], captures[kMaxCandidates];
        const int n = GenerateCandidates(pos, all);
        const int c = GenerateCandidates(pos, captures, true);
        std::set<int> expected, got(captures, captures + c);
        for (int i = 0; i < n; ++i)
            if (pos.m_Squares[DstOf(all[i])] != 0)
                expected.insert(all[i]);
        EXPECT_EQ(got, expected) << fen;
        EXPECT_EQ(static_cast<size_t>(c), got.size()) << fen;
    }
}

} // namespace
