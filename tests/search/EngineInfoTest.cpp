// The info-line record: what vantor writes, what the front end reads from
// every engine, and that the two directions agree.
#include "search/EngineInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TMoves = std::vector<std::string>;

// A record from its fields; unset numbers stay empty.
// (Every member is given a default so that designated initializers may leave any out.)
struct TFields {
    std::optional<int> Depth {}, SelDepth {}, MultiPv {};
    std::optional<TEngineScore> Score {};
    TScoreBound Bound = TScoreBound::Exact;
    std::optional<int64_t> TimeMs {};
    std::optional<uint64_t> Nodes {}, Nps {};
    std::optional<TMoves> Pv {};
};

TEngineInfo Info(const TFields& f)
{
    TEngineInfo info;
    info.Depth = f.Depth;
    info.SelDepth = f.SelDepth;
    info.MultiPv = f.MultiPv;
    info.Score = f.Score;
    info.Bound = f.Bound;
    info.TimeMs = f.TimeMs;
    info.Nodes = f.Nodes;
    info.Nps = f.Nps;
    info.Pv = f.Pv;
    return info;
}

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr uint64_t kU64Max = std::numeric_limits<uint64_t>::max();
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();

TEST(EngineInfo, WritesEachRecordAsOneLineThatReadsBackTheSame)
{
    const struct {
        TEngineInfo Info;
        const char* Text;
    } cases[] = {
        {Info({.Depth = 1,
             .Score = TEngineScore {false, 10},
             .TimeMs = 0,
             .Nodes = 162,
             .Nps = 162000,
             .Pv = TMoves {"c3c4"}}),
            "info depth 1 score 10 time 0 nodes 162 nps 162000 pv c3c4"},
        {Info({.Depth = 5, .Score = TEngineScore {true, 2}, .TimeMs = 250, .Pv = TMoves {"a1a8", "e9f9", "a0a9"}}),
            "info depth 5 score mate 2 time 250 pv a1a8 e9f9 a0a9"},
        {Info({.Depth = 3, .Score = TEngineScore {true, -1}, .Pv = TMoves {"a6a5"}}),
            "info depth 3 score mate -1 pv a6a5"},
        {Info({.Depth = 9, .Score = TEngineScore {false, 48}, .Bound = TScoreBound::Lower, .Pv = TMoves {"h2e2"}}),
            "info depth 9 score 48 lowerbound pv h2e2"},
        {Info({.Depth = 9, .Score = TEngineScore {true, -4}, .Bound = TScoreBound::Upper, .Pv = TMoves {}}),
            "info depth 9 score mate -4 upperbound pv"},
        {Info({.Depth = 12,
             .SelDepth = 20,
             .MultiPv = 2,
             .Score = TEngineScore {false, 0},
             .TimeMs = 1234,
             .Nodes = 987654,
             .Nps = 800000,
             .Pv = TMoves {"h2e2", "h9g7"}}),
            "info depth 12 seldepth 20 multipv 2 score 0 time 1234 nodes 987654 nps 800000 pv h2e2 h9g7"},
        {Info({.Depth = 0, .Score = TEngineScore {true, 0}}), "info depth 0 score mate 0"},
        {Info({.TimeMs = 1500, .Nodes = 1234567}), "info time 1500 nodes 1234567"},
        {Info({}), "info"},
        {Info(
             {.Depth = kIntMax, .Score = TEngineScore {false, kIntMin}, .TimeMs = kI64Max, .Nodes = kU64Max, .Nps = 0}),
            "info depth 2147483647 score -2147483648 time 9223372036854775807 nodes 18446744073709551615 nps 0"},
    };
    for (const auto& c : cases) {
        const std::string text = WriteInfoLine(c.Info);
        EXPECT_EQ(text, c.Text);
        std::string error = "untouched";
        const std::optional<TEngineInfo> back = ParseInfoLine(text, &error);
        ASSERT_TRUE(back.has_value()) << text << ": " << error;
        EXPECT_EQ(*back, c.Info) << text << " read back as " << WriteInfoLine(*back);
        EXPECT_EQ(error, "untouched") << "no error on success";
    }
}

// Lines as engines send them and as the dialect layer hands them over
// (UCCI engines and "score cp" lose the unit word on the way; fairy-stockfish
// counts ranks from one in its own UCI output).
TEST(EngineInfo, ReadsTheLinesOfRealEngines)
{
    const struct {
        const char* Line;
        TEngineInfo Info;
    } cases[] = {
        // fairy-stockfish, UCI
        {"info depth 1 seldepth 1 multipv 1 score cp 53 nodes 103 nps 34333 tbhits 0 time 3 pv b10c8",
            Info({.Depth = 1,
                .SelDepth = 1,
                .MultiPv = 1,
                .Score = TEngineScore {false, 53},
                .TimeMs = 3,
                .Nodes = 103,
                .Nps = 34333,
                .Pv = TMoves {"b10c8"}})},
        {"info depth 16 seldepth 22 multipv 1 score cp 31 lowerbound nodes 1052861 nps 1157001 hashfull 411 "
         "tbhits 0 time 910 pv h3e3",
            Info({.Depth = 16,
                .SelDepth = 22,
                .MultiPv = 1,
                .Score = TEngineScore {false, 31},
                .Bound = TScoreBound::Lower,
                .TimeMs = 910,
                .Nodes = 1052861,
                .Nps = 1157001,
                .Pv = TMoves {"h3e3"}})},
        {"info depth 17 seldepth 25 multipv 1 score cp 24 upperbound nodes 2011352 nps 1149344 hashfull 632 "
         "tbhits 0 time 1750 pv h3e3 h10g8",
            Info({.Depth = 17,
                .SelDepth = 25,
                .MultiPv = 1,
                .Score = TEngineScore {false, 24},
                .Bound = TScoreBound::Upper,
                .TimeMs = 1750,
                .Nodes = 2011352,
                .Nps = 1149344,
                .Pv = TMoves {"h3e3", "h10g8"}})},
        {"info depth 9 seldepth 6 multipv 2 score mate 3 nodes 28890 nps 1444500 hashfull 7 tbhits 0 time 20 "
         "pv b3b10 a10b10 i1i10",
            Info({.Depth = 9,
                .SelDepth = 6,
                .MultiPv = 2,
                .Score = TEngineScore {true, 3},
                .TimeMs = 20,
                .Nodes = 28890,
                .Nps = 1444500,
                .Pv = TMoves {"b3b10", "a10b10", "i1i10"}})},
        {"info depth 12 seldepth 4 multipv 1 score mate -2 nodes 5120 nps 512000 tbhits 0 time 10 pv e10e9 b3b9",
            Info({.Depth = 12,
                .SelDepth = 4,
                .MultiPv = 1,
                .Score = TEngineScore {true, -2},
                .TimeMs = 10,
                .Nodes = 5120,
                .Nps = 512000,
                .Pv = TMoves {"e10e9", "b3b9"}})},
        {"info depth 0 score mate 0", Info({.Depth = 0, .Score = TEngineScore {true, 0}})},
        {"info depth 21 currmove h3e3 currmovenumber 1", Info({.Depth = 21})},
        {"info string NNUE evaluation using xiangqi.nnue enabled pv h2e2 depth 3", Info({})},
        // fairy-stockfish, UCCI, as the dialect layer hands it over
        {"info depth 3 seldepth 3 multipv 1 score -79 nodes 302 nps 43142 tbhits 0 time 7 pv h7h1 e2e6 h9g7 e6e4",
            Info({.Depth = 3,
                .SelDepth = 3,
                .MultiPv = 1,
                .Score = TEngineScore {false, -79},
                .TimeMs = 7,
                .Nodes = 302,
                .Nps = 43142,
                .Pv = TMoves {"h7h1", "e2e6", "h9g7", "e6e4"}})},
        // UCCI engines of the ElephantEye kind: the line, then its counts on a line of their own
        {"info depth 8 score 20 pv h2e2 h9g7 h0g2",
            Info({.Depth = 8, .Score = TEngineScore {false, 20}, .Pv = TMoves {"h2e2", "h9g7", "h0g2"}})},
        {"info time 1500 nodes 1234567", Info({.TimeMs = 1500, .Nodes = 1234567})},
        // vantor
        {"info depth 9 score -48 upperbound time 2000 nodes 5000000 nps 2500000 pv",
            Info({.Depth = 9,
                .Score = TEngineScore {false, -48},
                .Bound = TScoreBound::Upper,
                .TimeMs = 2000,
                .Nodes = 5000000,
                .Nps = 2500000,
                .Pv = TMoves {}})},
    };
    for (const auto& c : cases) {
        const std::optional<TEngineInfo> info = ParseInfoLine(c.Line);
        ASSERT_TRUE(info.has_value()) << c.Line;
        EXPECT_EQ(*info, c.Info) << c.Line << "\nread as " << WriteInfoLine(*info);
    }
}

TEST(EngineInfo, ReadsWordsAsTheSearchLinesDo)
{
    const struct {
        const char* Line;
        TEngineInfo Info;
        const char* Why;
    } cases[] = {
        {"INFO Depth 3 SCORE CP 5 PV H2E2", Info({.Depth = 3, .Score = TEngineScore {false, 5}, .Pv = TMoves {"h2e2"}}),
            "words are lower-cased"},
        {"  info  depth 3   pv  h2e2   e4 ", Info({.Depth = 3, .Pv = TMoves {"h2e2", "e4"}}),
            "runs of spaces give no empty words; a pv word is kept as it is"},
        {"info depth 3 depth 4 score 5 lowerbound score 6 pv",
            Info({.Depth = 4, .Score = TEngineScore {false, 6}, .Pv = TMoves {}}),
            "a repeated field keeps its last value; a bound belongs to its score"},
        {"info depth +7 score +12 pv", Info({.Depth = 7, .Score = TEngineScore {false, 12}, .Pv = TMoves {}}),
            "a plus sign before a digit is read"},
        {"info depth 5 pv h2e2 depth 9 score 1 string x",
            Info({.Depth = 5, .Pv = TMoves {"h2e2", "depth", "9", "score", "1", "string", "x"}}),
            "every word after pv is a move word"},
        {"info depth 5 string pv h2e2", Info({.Depth = 5}), "the text after string is the engine's own"},
        {"info depth\t5 score 3", Info({.Score = TEngineScore {false, 3}}), "only spaces cut words"},
    };
    for (const auto& c : cases) {
        const std::optional<TEngineInfo> info = ParseInfoLine(c.Line);
        ASSERT_TRUE(info.has_value()) << c.Line;
        EXPECT_EQ(*info, c.Info) << c.Why << ": " << c.Line << "\nread as " << WriteInfoLine(*info);
    }
}

TEST(EngineInfo, RejectsMalformedNumbersAndOtherLines)
{
    const struct {
        const char* Line;
        const char* Error;
    } cases[] = {
        {"info depth x score 3 pv h2e2", "'x' is not a valid integer value"},
        {"info depth", "'' is not a valid integer value"},
        {"info depth 3 score abc pv h2e2", "'abc' is not a valid integer value"},
        {"info depth 3 score mate pv h2e2", "'pv' is not a valid integer value"},
        {"info depth 3 score cp", "'' is not a valid integer value"},
        {"info depth 3 time 1.5 pv h2e2", "'1.5' is not a valid integer value"},
        {"info depth 2147483648", "'2147483648' is not a valid integer value"},
        {"info score -2147483649", "'-2147483649' is not a valid integer value"},
        {"info time 9223372036854775808", "'9223372036854775808' is not a valid integer value"},
        {"info nodes -1", "'-1' is not a valid integer value"},
        {"info nodes 18446744073709551616", "'18446744073709551616' is not a valid integer value"},
        {"info nps 12k", "'12k' is not a valid integer value"},
        {"info seldepth +-3", "'+-3' is not a valid integer value"},
        {"info multipv +", "'+' is not a valid integer value"},
        {"info depth 5 hashfull 3 multipv", "'' is not a valid integer value"},
        {"bestmove h2e2", "not an info line"},
        {"information depth 3", "not an info line"},
        {"", "not an info line"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseInfoLine(c.Line, &error).has_value()) << c.Line;
        EXPECT_EQ(error, c.Error) << c.Line;
        EXPECT_FALSE(ParseInfoLine(c.Line).has_value()) << c.Line << ": the same without an error text";
    }
}

TEST(EngineInfo, StrToIntTakesWholeIntegersOnly)
{
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt("+42"), 42);
    EXPECT_EQ(StrToInt("-2147483648"), kIntMin);
    for (const char* word : {"", "+", "-", "4 2", "42x", "2147483648", "+-1", "0x10"})
        EXPECT_THROW(StrToInt(word), std::runtime_error) << word;
}

} // namespace
