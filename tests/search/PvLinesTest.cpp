#include "search/PvLines.h"
#include "TestPositions.h"

#include "rules/Gbk.h"

#include <gtest/gtest.h>

namespace {

std::string U(const std::string& gbk)
{
    return GbkToUtf8(gbk);
}

struct LineCase {
    const char* line;
    bool redView;
    int depth;
    const char* score;
    const char* time;
    const char* variation; // UTF-8
    const char* moves;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.line;
}

class PvLineParsing : public ::testing::TestWithParam<LineCase> { };

TEST_P(PvLineParsing, FillsTheCurrentLine)
{
    const LineCase& c = GetParam();
    TccPosition game;
    TPvLines lines(game);
    ASSERT_TRUE(lines.ParseLine(c.line, false, 0, 0, c.redView));
    EXPECT_EQ(lines.CurrentLine.Depth, c.depth);
    EXPECT_EQ(ScoreText(lines.CurrentLine), c.score);
    EXPECT_EQ(TimeText(lines.CurrentLine), c.time);
    EXPECT_EQ(U(lines.CurrentLine.Variation), c.variation);
    EXPECT_EQ(MovesText(lines.CurrentLine), c.moves);
    EXPECT_EQ(lines.Fen, TccPosition::StartFen);
}

INSTANTIATE_TEST_SUITE_P(Lines, PvLineParsing,
    ::testing::Values(LineCase {"info depth 9 score 35 time 1234 nodes 100 pv h2e2 h9g7", true, 9, "35", "1.23",
                          "炮二平五 马８进７ ", "h2e2 h9g7 "},
        LineCase {"info depth 5 score mate 3 lowerbound pv h2e2", true, 5, "mate 3?", "", "炮二平五 ", "h2e2 "},
        LineCase {"info depth 10 seldepth 14 score 20 pv", true, 10, "20", "", "", ""},
        LineCase {"info depth 9 score 35 time 1234 nodes 100 pv h2e2 h9g7", false, 9, "-35", "1.23",
            "炮二平五 马８进７ ", "h2e2 h9g7 "},
        LineCase {"info depth 5 score mate 3 lowerbound pv h2e2", false, 5, "mate -3?", "", "炮二平五 ", "h2e2 "},
        // The unit word of UCI engines is read past.
        LineCase {"info depth 7 score cp 12 upperbound time 5 pv H2E2", true, 7, "12?", "0.00", "炮二平五 ", "h2e2 "},
        // The lowest int turned for black's view has no int negation.
        LineCase {"info depth 8 score -2147483648 pv h2e2", false, 8, "2147483648", "", "炮二平五 ", "h2e2 "},
        LineCase {"info depth 8 score mate -2147483648 pv h2e2", false, 8, "mate 2147483648", "", "炮二平五 ", "h2e2 "},
        // Words are lower-cased; runs of spaces give no empty words; a short move word spells nothing.
        LineCase {"info depth 3  SCORE -7 pv  h2e2   e4", true, 3, "-7", "", "炮二平五  ", "h2e2 e4 "}));

TEST(PvLines, OtherLinesAreNotSearchLines)
{
    TccPosition game;
    TPvLines lines(game);
    lines.CurrentLine.Depth = 99;
    for (const char* l :
        {"info depth 5 score 3", "info currmove h2e2 currmovenumber 1", "bestmove h2e2", "info depth 5 score 3 pvx"})
        EXPECT_FALSE(lines.ParseLine(l, false, 0, 0, true)) << l;
    EXPECT_EQ(lines.CurrentLine.Depth, 99);
}

TEST(PvLines, BadNumbersRaiseAConversionError)
{
    TccPosition game;
    TPvLines lines(game);
    for (const char* l :
        {"info depth x score 3 pv h2e2", "info depth 3 score abc pv h2e2", "info depth 3 time 1.5 pv h2e2",
            "info depth 3 score mate pv h2e2", "info depth 3 nodes -5 pv h2e2", "info depth 3 seldepth 4x pv h2e2"}) {
        try {
            lines.ParseLine(l, false, 0, 0, true);
            ADD_FAILURE() << l;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("is not a valid integer value"), std::string::npos) << e.what();
        }
    }
}

TEST(PvLines, PonderingPutsThePredictedMoveInFront)
{
    // Black's move h9g7 is predicted after red's h2e2; the line searches from after it.
    TccPosition game = PlayMoves(TccPosition::StartFen, {"h2e2"});
    TPvLines lines(game);
    ASSERT_TRUE(lines.ParseLine("info depth 6 score 20 pv h0g2 i9h9", true, 0x3A, 0x59, false));
    EXPECT_EQ(U(lines.CurrentLine.Variation), "马８进７ 马二进三 车９平８ ");
    EXPECT_EQ(lines.CurrentLine.Moves, (std::vector<std::string> {"h9g7", "h0g2", "i9h9"}));
    EXPECT_EQ(ScoreText(lines.CurrentLine), "-20");
    EXPECT_EQ(lines.Fen, game.GetFen()) << "the position before the predicted move";
    EXPECT_EQ(game.GetFen(), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b")
        << "the game is untouched";
}

TEST(PvLines, TheLineCarriesTypedValuesFromRedsSide)
{
    struct TCase {
        const char* Line;
        bool RedView;
        std::optional<TShownScore> Score;
        std::optional<int64_t> TimeMs;
    };
    for (const TCase& c : {
             TCase {"info depth 4 score 35 time 1234 pv h2e2", true, TShownScore {false, 35, TScoreBound::Exact}, 1234},
             TCase {"info depth 4 score cp 35 upperbound pv h2e2", false, TShownScore {false, -35, TScoreBound::Upper},
                 std::nullopt},
             TCase {"info depth 4 score mate -3 lowerbound time 0 pv h2e2", false,
                 TShownScore {true, 3, TScoreBound::Lower}, 0},
             TCase {"info depth 4 score -2147483648 pv h2e2", false,
                 TShownScore {false, 2147483648LL, TScoreBound::Exact}, std::nullopt},
             TCase {"info depth 4 time 77 pv h2e2", true, std::nullopt, 77},
         }) {
        TccPosition game;
        TPvLines lines(game);
        ASSERT_TRUE(lines.ParseLine(c.Line, false, 0, 0, c.RedView)) << c.Line;
        EXPECT_EQ(lines.CurrentLine.Depth, 4) << c.Line;
        EXPECT_EQ(lines.CurrentLine.Score, c.Score) << c.Line;
        EXPECT_EQ(lines.CurrentLine.TimeMs, c.TimeMs) << c.Line;
        EXPECT_EQ(lines.CurrentLine.Moves, std::vector<std::string> {"h2e2"}) << c.Line;
    }
}

TEST(PvLines, TheTableTextsOfScoresAndTimes)
{
    const struct {
        TShownScore Score;
        const char* Text;
    } scores[] = {
        {{false, 0, TScoreBound::Exact}, "0"},
        {{false, -12, TScoreBound::Exact}, "-12"},
        {{false, 35, TScoreBound::Lower}, "35?"},
        {{true, 3, TScoreBound::Exact}, "mate 3"},
        {{true, -2, TScoreBound::Upper}, "mate -2?"},
    };
    for (const auto& c : scores)
        EXPECT_EQ(ScoreText(c.Score), c.Text);
    const struct {
        int64_t Ms;
        const char* Text;
    } times[]
        = {{0, "0.00"}, {9, "0.00"}, {10, "0.01"}, {1234, "1.23"}, {60999, "60.99"}, {3000000000LL, "3000000.00"}};
    for (const auto& c : times)
        EXPECT_EQ(SecondsText(c.Ms), c.Text) << c.Ms;
    TPvLine none;
    EXPECT_EQ(ScoreText(none), "") << "a line without a score shows none";
    EXPECT_EQ(TimeText(none), "") << "nor a time";
    EXPECT_EQ(MovesText(none), "");
}

TEST(PvLines, SummaryOfTheNewestFields)
{
    TccPosition game;
    TPvLines lines(game);
    const std::vector<std::string> batch = {
        "info depth 8 score 10 time 2000 nodes 5 nps 450000 pv h2e2",
        "",
        "info currmove b2e2 currmovenumber 3 totalmovenumber 44",
        "info depth 9 score 12 lowerbound time 3456 nps 512345 pv h2e2",
        "info currmove h0g2 currmovenumber 7 totalmovenumber 44",
    };
    EXPECT_EQ(U(lines.Summary(batch, false, 0, 0, true)), "9 3.45 7/44 12? 马二进三 512K");
    // Depth 6 or less gives no summary; so does a reset without a current move since.
    EXPECT_EQ(lines.Summary({"info depth 6 score 1 time 10 nps 1000 currmove h2e2 currmovenumber 1 totalmovenumber 44"},
                  false, 0, 0, true),
        "");
    lines.Summary({"info depth 7"}, false, 0, 0, true);
    EXPECT_NE(lines.StatusText, "") << "fields not in the batch keep their values";
    lines.Reset();
    EXPECT_EQ(lines.Summary({"info depth 12 time 5000 nps 1000"}, false, 0, 0, true), "");
    EXPECT_EQ(lines.Summary({"info nonsense x depth y currmove h2e2"}, false, 0, 0, true), "")
        << "a depth that is not a number counts as 0";
}

TEST(PvLines, SummaryScoreMustBeANumber)
{
    TccPosition game;
    TPvLines lines(game);
    EXPECT_THROW(lines.Summary({"info depth 8 score many"}, false, 0, 0, true), std::runtime_error);
}

} // namespace
