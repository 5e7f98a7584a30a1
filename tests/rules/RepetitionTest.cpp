#include "TestPositions.h"

#include "rules/ccRepetition.h"

#include <gtest/gtest.h>

namespace {

struct TRepetitionCase {
    const char* Name;
    const char* Fen;
    std::vector<std::string> Moves;
    TRepetitionVerdict::TKind Kind;
    int Loser;
};

// A red rook that checks along ranks 9 and 8 while the black king steps between them.
constexpr const char* kRookChecks = "4k4/7R1/9/9/9/9/9/9/9/3K5 w";
// The same with colours exchanged: the black rook chases the red king.
constexpr const char* kBlackRookChecks = "3k5/9/9/9/9/9/9/9/7r1/4K4 b";
// Each side's rook and cannon take turns to screen and unscreen: every move gives check.
constexpr const char* kMutualChecks = "4r4/n2k5/4c4/8R/9/9/4R4/4K4/9/3Cp3R w";

const std::vector<TRepetitionCase> kCases = {
    {"RookCheckingAKingThatStepsAsideLoses", kRookChecks,
        {"h8h9", "e9e8", "h9h8", "e8e9", "h8h9", "e9e8", "h9h8", "e8e9"}, TRepetitionVerdict::PerpetualCheck, 0},
    {"BlackCheckerLosesToo", kBlackRookChecks, {"h1h0", "e0e1", "h0h1", "e1e0", "h1h0", "e0e1", "h0h1", "e1e0"},
        TRepetitionVerdict::PerpetualCheck, 1},
    {"MutualPerpetualIsADraw", kMutualChecks, {"e3d3", "e7d7", "d3e3", "d7e7", "e3d3", "e7d7", "d3e3", "d7e7"},
        TRepetitionVerdict::Draw, -1},
    {"QuietRepetitionIsADraw", TccPosition::StartFen, {"h0g2", "h9g7", "g2h0", "g7h9", "h0g2", "h9g7", "g2h0", "g7h9"},
        TRepetitionVerdict::Draw, -1},
    {"TwoOccurrencesAreNothingYet", kRookChecks, {"h8h9", "e9e8", "h9h8", "e8e9"}, TRepetitionVerdict::None, -1},
    {"OneQuietMoveInTheCycleMakesItADraw", kRookChecks,
        {"h8h9", "e9e8", "h9h8", "e8e9", "d0d1", "e9f9", "d1d0", "f9e9"}, TRepetitionVerdict::Draw, -1},
    // The start position twice, then captures: the positions after them have occurred twice only.
    {"CaptureStartsTheCountAgain", TccPosition::StartFen,
        {"h0g2", "h9g7", "g2h0", "g7h9", "h2h9", "i9h9", "b0c2", "b9c7", "c2b0", "c7b9"}, TRepetitionVerdict::None, -1},
};

TEST(Repetition, Verdicts)
{
    for (const TRepetitionCase& c : kCases) {
        const TccPosition game = PlayMoves(c.Fen, c.Moves);
        ASSERT_EQ(game.LastIndex(), static_cast<int>(c.Moves.size())) << c.Name;
        const TRepetitionVerdict v = JudgeRepetition(game);
        EXPECT_EQ(v.Kind, c.Kind) << c.Name;
        EXPECT_EQ(v.Loser, c.Loser) << c.Name;
    }
}

TEST(Repetition, NothingBeforeTheThirdOccurrence)
{
    // Every prefix of a perpetual check is still open; the full cycle is not.
    const std::vector<std::string> moves = kCases[0].Moves;
    for (size_t n = 0; n < moves.size(); ++n) {
        const TccPosition game = PlayMoves(kRookChecks, std::vector<std::string>(moves.begin(), moves.begin() + n));
        EXPECT_EQ(JudgeRepetition(game).Kind, TRepetitionVerdict::None) << n << " plies";
    }
}

TEST(Repetition, NoAttackingMaterial)
{
    const struct {
        const char* Fen;
        bool Expected;
    } cases[] = {
        {"2bakab2/9/9/9/9/9/9/9/9/2BAKAB2 w", true},
        {"4k4/9/9/9/9/9/9/9/9/4K4 b", true},
        {"2bakab2/9/9/9/9/9/4p4/9/9/2BAKAB2 w", false},
        {"3k5/9/9/9/9/9/9/9/9/3K1N3 w", false},
        {"3k5/9/9/9/9/9/9/9/9/3K1R3 w", false},
        {"3k5/4c4/9/9/9/9/9/9/9/4K4 w", false},
        {TccPosition::StartFen, false},
    };
    for (const auto& c : cases) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(c.Fen)) << c.Fen;
        EXPECT_EQ(NoAttackingMaterial(pos), c.Expected) << c.Fen;
    }
}

} // namespace
