#include "MatchStats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MatchStats, EloFromTrinomialScore)
{
    // Expected values worked out independently from the same formulas.
    const struct {
        TMatchScore Score;
        double Diff, Margin, Los, DrawRatio;
    } cases[] = {
        {{10, 5, 5}, 88.739, 143.878, 90.165, 25.0},
        {{5, 10, 5}, -88.739, 143.878, 9.835, 25.0},
        {{30, 30, 40}, 0.0, 53.159, 50.0, 40.0},
    };
    for (const auto& c : cases) {
        const TEloEstimate e = EstimateElo(c.Score);
        EXPECT_NEAR(e.Diff, c.Diff, 0.01) << c.Score.Wins << "-" << c.Score.Losses << "-" << c.Score.Draws;
        EXPECT_NEAR(e.Margin, c.Margin, 0.01);
        EXPECT_NEAR(e.Los, c.Los, 0.01);
        EXPECT_NEAR(e.DrawRatio, c.DrawRatio, 1e-9);
    }
}

TEST(MatchStats, EloTextHasNoNanOrRawInfinity)
{
    const struct {
        TMatchScore Score;
        const char* Text;
    } cases[] = {
        {{10, 5, 5}, "Elo difference: 88.7 +/- 143.9, LOS: 90.2 %, draw ratio: 25.0 %"},
        {{30, 30, 40}, "Elo difference: 0.0 +/- 53.2, LOS: 50.0 %, draw ratio: 40.0 %"},
        {{0, 0, 0}, "Elo difference: 0.0 +/- 0.0, LOS: 50.0 %, draw ratio: 0.0 %"},
        {{0, 0, 4}, "Elo difference: 0.0 +/- 0.0, LOS: 50.0 %, draw ratio: 100.0 %"},
        {{4, 0, 0}, "Elo difference: +inf, LOS: 97.7 %, draw ratio: 0.0 %"},
        {{0, 3, 0}, "Elo difference: -inf, LOS: 4.2 %, draw ratio: 0.0 %"},
        {{0, 3, 1}, "Elo difference: -338.0 +/- inf, LOS: 4.2 %, draw ratio: 25.0 %"},
        // One loss among wins: the interval reaches a score of 100 %.
        {{5, 1, 0}, "Elo difference: 279.6 +/- inf, LOS: 94.9 %, draw ratio: 0.0 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EloText(EstimateElo(c.Score)), c.Text);
}

TEST(MatchStats, ParseSprt)
{
    const auto t = ParseSprt("0,10,0.05,0.1");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Elo0, 0);
    EXPECT_EQ(t->Elo1, 10);
    EXPECT_EQ(t->Alpha, 0.05);
    EXPECT_EQ(t->Beta, 0.1);
    EXPECT_TRUE(ParseSprt("-5,5.5,0.01,0.01"));
    for (const char* bad : {"", "0,10,0.05", "0,10,0.05,0.05,1", "10,0,0.05,0.05", "0,10,0,0.05", "0,10,0.05,1",
             "0,10,x,0.05", "0;10;0.05;0.05", "0,10,0.05,0.05x"})
        EXPECT_FALSE(ParseSprt(bad)) << bad;
}

TEST(MatchStats, SprtLlrAndDecisions)
{
    const TSprtTest t {0, 10, 0.05, 0.05};
    const struct {
        TMatchScore Score;
        double Llr;
        TSprtStatus::TDecision Decision;
    } cases[] = {
        {{60, 40, 100}, 1.0026, TSprtStatus::NoDecision},
        {{40, 60, 100}, -1.3396, TSprtStatus::NoDecision},
        {{0, 14, 0}, -2.5335, TSprtStatus::NoDecision},
        {{0, 15, 0}, -2.8896, TSprtStatus::NoDecision},
        {{0, 16, 0}, -3.2691, TSprtStatus::AcceptH0},
        {{0, 0, 0}, 0.0, TSprtStatus::NoDecision},
    };
    for (const auto& c : cases) {
        const TSprtStatus s = JudgeSprt(t, c.Score);
        EXPECT_NEAR(s.Llr, c.Llr, 1e-3) << c.Score.Wins << "-" << c.Score.Losses << "-" << c.Score.Draws;
        EXPECT_EQ(s.Decision, c.Decision);
        EXPECT_NEAR(s.Lower, std::log(0.05 / 0.95), 1e-12);
        EXPECT_NEAR(s.Upper, std::log(0.95 / 0.05), 1e-12);
    }
    // Winning every game accepts H1 just as losing them all accepts H0.
    EXPECT_EQ(JudgeSprt(t, {16, 0, 0}).Decision, TSprtStatus::AcceptH1);
    EXPECT_EQ(JudgeSprt(t, {15, 0, 0}).Decision, TSprtStatus::NoDecision);
}

TEST(MatchStats, SprtText)
{
    TSprtStatus s;
    s.Llr = 2.9512;
    s.Lower = -2.944;
    s.Upper = 2.944;
    s.Decision = TSprtStatus::AcceptH1;
    EXPECT_EQ(SprtText(s), "SPRT: llr 2.95 (-2.94, 2.94), H1 accepted");
    s.Decision = TSprtStatus::AcceptH0;
    EXPECT_EQ(SprtText(s), "SPRT: llr 2.95 (-2.94, 2.94), H0 accepted");
    s.Decision = TSprtStatus::NoDecision;
    s.Llr = -0.0;
    EXPECT_EQ(SprtText(s), "SPRT: llr 0.00 (-2.94, 2.94), no decision");
}

} // namespace
