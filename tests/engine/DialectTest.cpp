/*
 * Checks the translation between the program's own lines and those of UCI and UCCI engines, mostly
 * with tables of a line before and after. A dialect carries state from line to line: the last
 * position tells which side's clock a UCCI go names first, and the options listed before uciok
 * tell whether ranks are shifted by one. Tables of independent lines therefore build a new dialect
 * for each case, while tests of that state feed several lines to one object. The last two tests
 * send the same translations through a fake engine process, where both the translated and the raw
 * lines can be seen.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

QString kStartForDialect()
{
    return "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
}

// A line before and after translation.
struct Case {
    TEngineDialect::TKind kind;
    const char* from;
    const char* to;
};

TEST(Dialect, OutgoingLines)
{
    // Vantor lines pass unchanged. UCI puts "position" before a fen line, turns score into eval
    // and multiplies increments by 1000, so winc 60 becomes 60000 while wtime stays as it is. UCCI
    // drops the words name and value from setoption; an empty value leaves the blank that stood
    // before it, as in "setoption Hash Size ".
    const Case cases[] = {
        {TEngineDialect::Vantor, "fen 9/9 w - - 0 1", "fen 9/9 w - - 0 1"},
        {TEngineDialect::Vantor, "go wtime 720000 winc 60 btime 720000 binc 60",
            "go wtime 720000 winc 60 btime 720000 binc 60"},
        {TEngineDialect::Uci, "uci", "uci"},
        {TEngineDialect::Uci, "fen 9/9 w - - 0 1 moves h2e2", "position fen 9/9 w - - 0 1 moves h2e2"},
        {TEngineDialect::Uci, "go wtime 720000 winc 60 btime 700000 binc 1",
            "go wtime 720000 winc 60000 btime 700000 binc 1000"},
        {TEngineDialect::Uci, "go ponder depth 8", "go ponder depth 8"},
        {TEngineDialect::Uci, "go searchmoves h2e2 b0c2 depth 5", "go searchmoves h2e2 b0c2 depth 5"},
        {TEngineDialect::Uci, "setoption name Hash value 64", "setoption name Hash value 64"},
        {TEngineDialect::Uci, "score", "eval"},
        {TEngineDialect::Ucci, "uci", "ucci"},
        {TEngineDialect::Ucci, "setoption name UCI_Variant value xiangqi", "setoption UCI_Variant xiangqi"},
        {TEngineDialect::Ucci, "setoption name Hash Size value ", "setoption Hash Size "},
        {TEngineDialect::Ucci, "setoption name Clear_Hash", "setoption Clear_Hash"},
        {TEngineDialect::Uci, "setoption name Clear Hash", "setoption name Clear Hash"},
        {TEngineDialect::Ucci, "go movetime 3000", "go movetime 3000"},
        {TEngineDialect::Ucci, "stop", "stop"},
    };
    for (const Case& c : cases) {
        // A fresh object for each line, so that no position from an earlier case can influence a
        // later go.
        TEngineDialect d(c.kind);
        EXPECT_EQ(d.Outgoing(c.from), c.to) << c.from;
    }
}

TEST(Dialect, UcciClocksNameTheSideToMoveFirst)
{
    TEngineDialect d(TEngineDialect::Ucci);
    // This line also leaves state behind: the dialect notes the starting side and the number of
    // moves for the next go.
    EXPECT_EQ(d.Outgoing("fen 9/9 w - - 0 1 moves h2e2"), "position fen 9/9 w - - 0 1 moves h2e2");
    // Black is to move after one move from a red start.
    EXPECT_EQ(d.Outgoing("go wtime 5000 winc 1 btime 7000 binc 2"),
        "go time 7000 increment 2000 opptime 5000 oppincrement 1000");
    // Called only for the state it leaves; the result is not needed. Black starts and one move is
    // played, so red is to move and wtime 5000 becomes the engine's own time.
    d.Outgoing("fen 9/9 b - - 0 1 moves h7h0");
    EXPECT_EQ(d.Outgoing("go ponder wtime 5000 winc 1 btime 7000 binc 2"),
        "go ponder time 5000 increment 1000 opptime 7000 oppincrement 2000");
}

TEST(Dialect, IncrementsThatAreNoNumberCountAsZero)
{
    // A sign is accepted, so +2 gives 2000 and -1 gives -1000. The 20-digit number does not fit in
    // 64 bits, and 9223372036854775807 fits but overflows when multiplied by 1000; both become 0,
    // just as the word x does.
    const Case cases[] = {
        {TEngineDialect::Uci, "go winc x binc 99999999999999999999", "go winc 0 binc 0"},
        {TEngineDialect::Uci, "go winc +2 binc -1", "go winc 2000 binc -1000"},
        {TEngineDialect::Uci, "go winc 9223372036854775807", "go winc 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEngineDialect(c.kind).Outgoing(c.from), c.to) << c.from;
}

TEST(Dialect, IncomingLines)
{
    // UCI and UCCI scores lose the word cp, but mate scores keep their form. Two pairs with
    // another word between them are both shortened, while of two that follow each other directly
    // only the first is. Only the UCCI dialect turns ucciok into uciok, and both ways of saying
    // that there is no move end up as a bare bestmove.
    const Case cases[] = {
        {TEngineDialect::Vantor, "info depth 3 score cp 12 pv h2e2", "info depth 3 score cp 12 pv h2e2"},
        {TEngineDialect::Vantor, "ucciok", "ucciok"},
        {TEngineDialect::Uci, "info depth 3 score cp 12 pv h2e2", "info depth 3 score 12 pv h2e2"},
        {TEngineDialect::Uci, "info depth 3 score mate -2 pv h2e2", "info depth 3 score mate -2 pv h2e2"},
        {TEngineDialect::Uci, "info score cp score cp 5", "info score score cp 5"},
        {TEngineDialect::Uci, "info multipv 1 score cp 1 x score cp 2", "info multipv 1 score 1 x score 2"},
        {TEngineDialect::Uci, "bestmove (none)", "bestmove"},
        {TEngineDialect::Uci, "uciok", "uciok"},
        {TEngineDialect::Uci, "ucciok", "ucciok"},
        {TEngineDialect::Ucci, "ucciok", "uciok"},
        {TEngineDialect::Ucci, "nobestmove", "bestmove"},
        {TEngineDialect::Ucci, "bestmove (none)", "bestmove"},
        {TEngineDialect::Ucci, "info depth 9 seldepth 11 multipv 1 score cp 69 upperbound nodes 5",
            "info depth 9 seldepth 11 multipv 1 score 69 upperbound nodes 5"},
        {TEngineDialect::Ucci, "bestmove h0g2 ponder h9g7", "bestmove h0g2 ponder h9g7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEngineDialect(c.kind).Incoming(c.from), c.to) << c.from;
}

TEST(Dialect, RanksOfAnEngineThatCountsFromOne)
{
    // Outgoing moves gain one rank, so h9g7 becomes h10g8. Only words after moves or searchmoves
    // change; the digits of the fen itself and the depth stay as they are.
    const Case outgoing[] = {
        {TEngineDialect::Uci,
            "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2 h9g7",
            "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h3e3 h10g8"},
        {TEngineDialect::Uci, "fen 9/9 w - - 0 1", "position fen 9/9 w - - 0 1"},
        {TEngineDialect::Uci, "go searchmoves h2e2 b0c2 depth 5", "go searchmoves h3e3 b1c3 depth 5"},
        {TEngineDialect::Uci, "go depth 5", "go depth 5"},
    };
    for (const Case& c : outgoing) {
        TEngineDialect d(c.kind);
        // Sets directly what the dialect otherwise learns from the option lines of the handshake.
        d.SetRanksFromOne(true);
        EXPECT_EQ(d.Outgoing(c.from), c.to) << c.from;
    }
    // Incoming moves lose one rank, but only where a move is expected: after bestmove, ponder, pv,
    // currmove, refutation and currline, whose leading line number is left alone. Everything after
    // string is free text, so a move-like word there is kept, as it is in an id line.
    const Case incoming[] = {
        {TEngineDialect::Uci, "bestmove h10g8 ponder e3c3", "bestmove h9g7 ponder e2c2"},
        {TEngineDialect::Uci, "bestmove b1c3", "bestmove b0c2"},
        {TEngineDialect::Uci, "bestmove (none)", "bestmove"},
        {TEngineDialect::Uci, "info depth 5 seldepth 5 multipv 1 score cp 108 nodes 695 pv h10g8 e3c3 b10c8",
            "info depth 5 seldepth 5 multipv 1 score 108 nodes 695 pv h9g7 e2c2 b9c7"},
        {TEngineDialect::Uci, "info depth 7 currmove b10c8 currmovenumber 3",
            "info depth 7 currmove b9c7 currmovenumber 3"},
        {TEngineDialect::Uci, "info refutation a1a2 b10c8", "info refutation a0a1 b9c7"},
        {TEngineDialect::Uci, "info currline 1 a1a2 b10c8", "info currline 1 a0a1 b9c7"},
        {TEngineDialect::Uci, "info string pv a1a2 is a word", "info string pv a1a2 is a word"},
        {TEngineDialect::Uci, "info depth 1 string a1a2", "info depth 1 string a1a2"},
        // A word that names no square in the engine's numbering names none in ours.
        {TEngineDialect::Uci, "bestmove a0a1", "bestmove a-1a0"},
        {TEngineDialect::Uci, "bestmove a11a1", "bestmove a10a0"},
        {TEngineDialect::Uci, "bestmove h2e2x", "bestmove h2e2x"},
        {TEngineDialect::Uci, "id name b10c8", "id name b10c8"},
    };
    for (const Case& c : incoming) {
        TEngineDialect d(c.kind);
        d.SetRanksFromOne(true);
        EXPECT_EQ(d.Incoming(c.from), c.to) << c.from;
    }
}

TEST(Dialect, TheHandshakeTellsHowRanksAreNumbered)
{
    const char* variant = "option name UCI_Variant type combo default chess var chess var xiangqi";
    // Ranks count from one only for a UCI engine that lists an option named exactly UCI_Variant
    // before its uciok. The same line after uciok, a longer name such as UCI_VariantPath, or
    // another dialect leaves the numbering at zero.
    struct HandshakeCase {
        TEngineDialect::TKind kind;
        std::vector<std::string> lines;
        bool fromOne;
    } cases[] = {
        {TEngineDialect::Uci, {"id name Fairy-Stockfish", variant, "option name Hash type spin", "uciok"}, true},
        {TEngineDialect::Uci, {"id name Pikafish", "option name Hash type spin", "uciok"}, false},
        {TEngineDialect::Uci, {"id name late", "uciok", variant}, false},
        {TEngineDialect::Uci, {"option name UCI_VariantPath type string", "uciok"}, false},
        {TEngineDialect::Ucci, {"option UCI_Variant type combo default xiangqi", "ucciok"}, false},
        {TEngineDialect::Ucci, {variant, "ucciok"}, false},
        {TEngineDialect::Vantor, {variant, "uciok"}, false},
    };
    for (const HandshakeCase& c : cases) {
        TEngineDialect d(c.kind);
        // The lines go through one dialect in the order the engine says them, since the place of
        // the option relative to uciok decides. The translated text is ignored here.
        for (const std::string& line : c.lines)
            d.Incoming(line);
        EXPECT_EQ(d.RanksFromOne(), c.fromOne) << c.kind << " " << c.lines.front();
    }
}

TEST(Dialect, MoveWordShifts)
{
    // A move word is two squares, each a small letter and a rank that may have two digits: h9g7
    // plus one is h10g8. Words of any other shape come back unchanged, such as a single square,
    // capitals, leading zeros or trailing letters. The result is not limited to the board, so a0
    // minus one gives a-1.
    struct ShiftCase {
        const char* word;
        int delta;
        const char* shifted;
    } cases[] = {
        {"h9g7", +1, "h10g8"},
        {"b10c8", -1, "b9c7"},
        {"a0i9", +1, "a1i10"},
        {"a0a1", -1, "a-1a0"},
        {"h2e2x", -1, "h2e2x"},
        {"0000", -1, "0000"},
        {"a01a02", -1, "a01a02"},
        {"", 1, ""},
        {"a1", 1, "a1"},
        {"H2E2", 1, "H2E2"},
    };
    for (const ShiftCase& c : cases)
        EXPECT_EQ(TEngineDialect::ShiftMoveWord(c.word, c.delta), c.shifted) << c.word;
}

TEST(Dialect, KindFromSettingText)
{
    // Blanks, tabs and line ends around the name and the case of its letters do not matter.
    // Unknown or empty text falls back to Vantor, so a missing setting leaves lines untranslated.
    EXPECT_EQ(TEngineDialect::KindFromName("vantor"), TEngineDialect::Vantor);
    EXPECT_EQ(TEngineDialect::KindFromName(" UCI "), TEngineDialect::Uci);
    EXPECT_EQ(TEngineDialect::KindFromName("\tuCcI\r\n"), TEngineDialect::Ucci);
    EXPECT_EQ(TEngineDialect::KindFromName("other"), TEngineDialect::Vantor);
    EXPECT_EQ(TEngineDialect::KindFromName(""), TEngineDialect::Vantor);
}

TEST(Dialect, EngineOptionsText)
{
    // Entries are separated by semicolons, and blanks around name and value are dropped. An entry
    // without an equals sign (bad) or without a name (=x and =y) is skipped, but an empty value is
    // kept, as for Empty. The result keeps the order of the text.
    const std::string text = " UCI_Variant = xiangqi ;Hash=64;;bad;=x; =y;Threads=1;Empty=";
    const std::vector<std::pair<std::string, std::string>> expected
        = {{"UCI_Variant", "xiangqi"}, {"Hash", "64"}, {"Threads", "1"}, {"Empty", ""}};
    EXPECT_EQ(ParseEngineOptions(std::string_view(text)), expected);
}

TEST(Dialect, UcciHandshakeThroughTheLinkAndLinesAsTheyCrossed)
{
    TFakeEngineRig rig("on ucci: say id name fake-ucci | say ucciok\n"
                       "on setoption: say info string got it\n"
                       "on go: say info depth 2 score cp 15 pv h2e2 | say bestmove h2e2\n",
        TEngineDialect::Ucci);
    // Set before Load(), so it is stored and goes out once the handshake is done.
    rig.Engine.SetOption("UCI_Variant", "xiangqi", true);
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    EXPECT_TRUE(rig.Raw.contains("ucciok"));
    // Sent holds the translated commands, so it shows ucci where the link was asked for uci.
    EXPECT_EQ(rig.Sent.mid(0, 2), (QStringList {"ucci", "setoption UCI_Variant xiangqi"}));
    // The three lines are 5, 30 and 8 bytes long with their line feeds, 43 together.
    ASSERT_TRUE(WaitUntil([&] { return rig.Record().size() >= 43; }));
    EXPECT_EQ(rig.Record(), "ucci\nsetoption UCI_Variant xiangqi\nisready\n");
}

TEST(Dialect, UciScoresReachTheDriverWithoutTheUnitWord)
{
    TFakeEngineRig rig(
        "on uci: say uciok\non go: say info depth 2 score cp 15 pv h2e2 | say bestmove (none)\n", TEngineDialect::Uci);
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.WaitReceived("uciok"));
    rig.Engine.Go(kStartForDialect(), "go wtime 1000 winc 2 btime 1000 binc 2");
    // The engine says "bestmove (none)"; the driver sees the bare word, which still ends the
    // search, as FThinking() shows below.
    ASSERT_TRUE(rig.WaitReceived("bestmove"));
    EXPECT_TRUE(rig.Received.contains("info depth 2 score 15 pv h2e2"));
    EXPECT_TRUE(rig.Raw.contains("info depth 2 score cp 15 pv h2e2"));
    EXPECT_TRUE(rig.Raw.contains("bestmove (none)"));
    EXPECT_FALSE(rig.Engine.FThinking());
    EXPECT_TRUE(rig.Sent.contains("go wtime 1000 winc 2000 btime 1000 binc 2000")) << rig.Sent.join('|').toStdString();
}

} // namespace
