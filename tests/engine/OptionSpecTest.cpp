// Option announcements of the handshake: lines as engines send them, in the
// UCI and UCCI forms, the values each kind takes, and the look-up by name.
#include "engine/EngineOptionSpec.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>

namespace {

using TType = TEngineOptionSpec::TType;
// What Min and Max hold for a spin that names no bound, or one that cannot be read as a long long.
constexpr long long kLowest = std::numeric_limits<long long>::min();
constexpr long long kHighest = std::numeric_limits<long long>::max();

// The expected result of reading one line. Min and Max are 0 for every type but spin, and Default
// is empty both when none was sent and when the engine sent <empty>.
struct TLineCase {
    const char* Line;
    const char* Name;
    TType Type;
    const char* Default;
    long long Min, Max;
    std::vector<std::string> Vars;
};

void ExpectRead(const TLineCase& c)
{
    const std::optional<TEngineOptionSpec> spec = ParseOptionLine(c.Line);
    // Leaves only this function, so the caller's loop goes on with the next case; the lines below
    // need a value to read.
    ASSERT_TRUE(spec.has_value()) << c.Line;
    EXPECT_EQ(spec->Name, c.Name) << c.Line;
    EXPECT_EQ(spec->Type, c.Type) << c.Line;
    EXPECT_EQ(spec->Default, c.Default) << c.Line;
    EXPECT_EQ(spec->Min, c.Min) << c.Line;
    EXPECT_EQ(spec->Max, c.Max) << c.Line;
    // Compared as vectors, so the choices must come in the order the engine named them.
    EXPECT_EQ(spec->Vars, c.Vars) << c.Line;
}

// Fatal GoogleTest checks need a void function, so an unreadable line is reported with EXPECT and
// the test goes on with an empty spec.
TEngineOptionSpec Spec(const char* line)
{
    std::optional<TEngineOptionSpec> spec = ParseOptionLine(line);
    EXPECT_TRUE(spec.has_value()) << line;
    return spec.value_or(TEngineOptionSpec {});
}

// The handshake of a program as it answers hello, up to the line starting with ok.
std::vector<std::string> Handshake(const std::string& program, const char* hello, const std::string& ok)
{
    TChildProcess child(program);
    child.Send(hello);
    std::vector<std::string> lines;
    // The limit of ten seconds applies to each line, not to the whole handshake. If ReadLine gives
    // nothing, the lines read so far are returned, and it is for the caller to notice that some
    // are lacking.
    while (std::optional<std::string> line = child.ReadLine(std::chrono::seconds(10))) {
        // The closing line itself is not returned. Only its start is compared, so text after the
        // keyword does no harm.
        if (line->rfind(ok, 0) == 0)
            break;
        lines.push_back(*line);
    }
    // quit has to be written before the input is closed. Waiting afterwards gives the program time
    // to end by itself.
    child.Send("quit");
    child.CloseInput();
    child.Wait(std::chrono::seconds(10));
    return lines;
}

// Shared by the UCI and UCCI rows, which announce the same variants and differ only in the
// default. The static vector keeps the returned reference valid.
const std::vector<std::string>& VariantChoices()
{
    static const std::vector<std::string> choices = {"chess", "janggi", "minixiangqi", "xiangqi"};
    return choices;
}

} // namespace

// The name runs up to the word "type" and may have several words. The type does not come from the
// type word alone: a string called "Debug Log File" is read as a File and one called "SyzygyPath"
// as a Path.
TEST(OptionSpec, ReadsTheUciFormOfRealEngines)
{
    const TLineCase cases[] = {
        {"option name Protocol type combo default uci var uci var usi var ucci var xboard", "Protocol", TType::Combo,
            "uci", 0, 0, {"uci", "usi", "ucci", "xboard"}},
        {"option name Debug Log File type string default ", "Debug Log File", TType::File, "", 0, 0, {}},
        {"option name Contempt type spin default 24 min -100 max 100", "Contempt", TType::Spin, "24", -100, 100, {}},
        {"option name Analysis Contempt type combo default Both var Both var Off var White var Black",
            "Analysis Contempt", TType::Combo, "Both", 0, 0, {"Both", "Off", "White", "Black"}},
        {"option name Hash type spin default 16 min 1 max 131072", "Hash", TType::Spin, "16", 1, 131072, {}},
        {"option name Clear Hash type button", "Clear Hash", TType::Button, "", 0, 0, {}},
        {"option name Ponder type check default false", "Ponder", TType::Check, "false", 0, 0, {}},
        {"option name Skill Level type spin default 20 min -20 max 20", "Skill Level", TType::Spin, "20", -20, 20, {}},
        {"option name UCI_Variant type combo default chess var chess var janggi var minixiangqi var xiangqi",
            "UCI_Variant", TType::Combo, "chess", 0, 0, VariantChoices()},
        {"option name SyzygyPath type string default <empty>", "SyzygyPath", TType::Path, "", 0, 0, {}},
        {"option name VariantPath type string default <empty>", "VariantPath", TType::Path, "", 0, 0, {}},
        {"option name Syzygy50MoveRule type check default true", "Syzygy50MoveRule", TType::Check, "true", 0, 0, {}},
        // vantor's own.
        {"option name Hash type spin default 16 min 1 max 4096", "Hash", TType::Spin, "16", 1, 4096, {}},
        {"option name Threads type spin default 1 min 1 max 64", "Threads", TType::Spin, "1", 1, 64, {}},
    };
    for (const TLineCase& c : cases)
        ExpectRead(c);
}

// Here the name follows "option" directly, without the word "name". Underscores are kept as sent,
// so Skill_Level is not turned into "Skill Level"; FindOption is what treats the two as equal.
TEST(OptionSpec, ReadsTheUcciForm)
{
    // Keywords may come in any order: the default of idle stands after its choices, and that of
    // hashsize after its bounds. "bookfiles" shows that the file hint is found inside a longer
    // word in small letters.
    const TLineCase cases[] = {
        {"option Protocol type combo default ucci var uci var usi var ucci var xboard", "Protocol", TType::Combo,
            "ucci", 0, 0, {"uci", "usi", "ucci", "xboard"}},
        {"option Debug_Log_File type string default ", "Debug_Log_File", TType::File, "", 0, 0, {}},
        {"option Skill_Level type spin default 20 min -20 max 20", "Skill_Level", TType::Spin, "20", -20, 20, {}},
        {"option Clear_Hash type button", "Clear_Hash", TType::Button, "", 0, 0, {}},
        {"option UCI_Variant type combo default xiangqi var chess var janggi var minixiangqi var xiangqi",
            "UCI_Variant", TType::Combo, "xiangqi", 0, 0, VariantChoices()},
        {"option SyzygyPath type string default <empty>", "SyzygyPath", TType::Path, "", 0, 0, {}},
        // UCCI engines name the choices and bounds before the default.
        {"option idle type combo var none var small var large default none", "idle", TType::Combo, "none", 0, 0,
            {"none", "small", "large"}},
        {"option hashsize type spin min 16 max 1024 default 64", "hashsize", TType::Spin, "64", 16, 1024, {}},
        {"option bookfiles type string default BOOK.DAT", "bookfiles", TType::File, "BOOK.DAT", 0, 0, {}},
        {"option usemillisec type check default true", "usemillisec", TType::Check, "true", 0, 0, {}},
    };
    for (const TLineCase& c : cases)
        ExpectRead(c);
}

// Each bound is read by itself: "min x max 9" leaves Min at the lowest value and still sets Max to
// 9. A bound of twenty digits does not fit a long long and counts as not given.
TEST(OptionSpec, ReadsUnusualLines)
{
    // A string default runs to the end of the line, so "min", "max" and "var" in it are plain
    // text, while a combo default stops at the first "var". A last "var" with nothing after it
    // adds no choice. Among the name hints file wins over path, as BookFilePath shows, and
    // "Direction" does not count as a directory.
    const TLineCase cases[] = {
        // No default, and no bounds or unreadable ones.
        {"option name Threads type spin min 1 max 8", "Threads", TType::Spin, "", 1, 8, {}},
        {"option name Level type spin default 3", "Level", TType::Spin, "3", kLowest, kHighest, {}},
        {"option name Level type spin default 3 min x max 9", "Level", TType::Spin, "3", kLowest, 9, {}},
        {"option name Level type spin default 3 min 1 max 99999999999999999999", "Level", TType::Spin, "3", 1, kHighest,
            {}},
        // Bounds the wrong way round are kept as sent.
        {"option name Odd type spin default 5 min 10 max 3", "Odd", TType::Spin, "5", 10, 3, {}},
        // Defaults and choices of several words keep their blanks.
        {"option name Book File type string default /home/a b/c  book.obk", "Book File", TType::File,
            "/home/a b/c  book.obk", 0, 0, {}},
        {"option name Notes type string default keep min and max var here", "Notes", TType::String,
            "keep min and max var here", 0, 0, {}},
        {"option name Style type combo default Very Solid var Normal var Very Solid var Wild  Card var", "Style",
            TType::Combo, "Very Solid", 0, 0, {"Normal", "Very Solid", "Wild  Card"}},
        {"option name Null Move  Pruning type check default true", "Null Move  Pruning", TType::Check, "true", 0, 0,
            {}},
        // Words between the type and the first keyword are passed over; the first default counts.
        {"option name Fast type check unknown words default true default false", "Fast", TType::Check, "true", 0, 0,
            {}},
        // Blanks other than spaces, a carriage return, a type in capitals.
        {"  option\tname Hash\ttype spin default 8 min 1 max 64\r", "Hash", TType::Spin, "8", 1, 64, {}},
        {"option name Hash type SPIN default 8 min 1 max 64", "Hash", TType::Spin, "8", 1, 64, {}},
        // Files and folders, named by the type or by the name of a string.
        {"option name Book type filename default book.obk", "Book", TType::File, "book.obk", 0, 0, {}},
        {"option name Net type file default nn.bin", "Net", TType::File, "nn.bin", 0, 0, {}},
        {"option name Tables type path default /tb", "Tables", TType::Path, "/tb", 0, 0, {}},
        {"option name BookFilePath type string default a.obk", "BookFilePath", TType::File, "a.obk", 0, 0, {}},
        {"option name EGTB Dir type string default /egtb", "EGTB Dir", TType::Path, "/egtb", 0, 0, {}},
        {"option name tbdirs type string default /a:/b", "tbdirs", TType::Path, "/a:/b", 0, 0, {}},
        {"option name BookDirName type string default x", "BookDirName", TType::Path, "x", 0, 0, {}},
        {"option name Log Folder type string", "Log Folder", TType::Path, "", 0, 0, {}},
        {"option name Work_directory type string default .", "Work_directory", TType::Path, ".", 0, 0, {}},
        {"option name Direction type string default up", "Direction", TType::String, "up", 0, 0, {}},
        {"option name Engine Name type string default <empty>", "Engine Name", TType::String, "", 0, 0, {}},
        // Only a combo keeps choices, only a spin bounds.
        {"option name Fast type check default true var a min 1 max 2", "Fast", TType::Check, "true", 0, 0, {}},
    };
    for (const TLineCase& c : cases)
        ExpectRead(c);
}

// A line needs "option" as its first word, a name, and a known type. The keyword must be in small
// letters, unlike the type word, where SPIN is accepted. Text before the keyword, such as "info
// string" or control bytes, makes it another line.
TEST(OptionSpec, RefusesLinesThatAnnounceNoUsableOption)
{
    // In "option name type spin default 1" nothing stands between "name" and "type", and in
    // "option type spin default 1" nothing stands before "type", so both lack a name.
    const char* lines[] = {
        "",
        "uciok",
        "id name vantor 0.1.0",
        "option",
        "option name",
        "option name Hash",
        "option name Hash type",
        "option name type spin default 1",
        "option type spin default 1",
        "option name Hash type label default x",
        "option name Hash type integer default 1",
        "options name Hash type spin default 1",
        "Option name Hash type spin default 1",
        "setoption name Hash value 16",
        "info string option name Hash type spin default 1",
        "\x01\x02option name Hash type spin",
    };
    for (const char* line : lines)
        EXPECT_FALSE(ParseOptionLine(line).has_value()) << line;
}

// A spin takes a whole number with at most one sign and no blanks around it, and both bounds are
// allowed values: for 1 to 4096, 1 and 4096 pass while 0 and 4097 do not. Bounds the wrong way
// round are not applied, so with min 10 and max 3 both 7 and -30 pass.
TEST(OptionSpec, ValuesEachKindTakes)
{
    struct TCase {
        const char* Line;
        const char* Value;
        bool Valid;
    };
    // Check and combo values are compared without regard to case. File, path and string values may
    // be empty but may not hold a CR or LF, since a command is one line and the rest would be read
    // as another command. A button has no value to send, so anything passes.
    const TCase cases[] = {
        {"option name Hash type spin default 16 min 1 max 4096", "16", true},
        {"option name Hash type spin default 16 min 1 max 4096", "1", true},
        {"option name Hash type spin default 16 min 1 max 4096", "4096", true},
        {"option name Hash type spin default 16 min 1 max 4096", "+16", true},
        {"option name Hash type spin default 16 min 1 max 4096", "0", false},
        {"option name Hash type spin default 16 min 1 max 4096", "4097", false},
        {"option name Hash type spin default 16 min 1 max 4096", "", false},
        {"option name Hash type spin default 16 min 1 max 4096", "abc", false},
        {"option name Hash type spin default 16 min 1 max 4096", "1.5", false},
        {"option name Hash type spin default 16 min 1 max 4096", " 16", false},
        {"option name Hash type spin default 16 min 1 max 4096", "16 ", false},
        {"option name Hash type spin default 16 min 1 max 4096", "+-5", false},
        {"option name Hash type spin default 16 min 1 max 4096", "99999999999999999999", false},
        {"option name Contempt type spin default 24 min -100 max 100", "-100", true},
        {"option name Contempt type spin default 24 min -100 max 100", "-101", false},
        {"option name Level type spin default 3", "-123456789012", true},
        {"option name Level type spin default 3", "x", false},
        {"option name Odd type spin default 5 min 10 max 3", "7", true},
        {"option name Odd type spin default 5 min 10 max 3", "-30", true},
        {"option name Odd type spin default 5 min 10 max 3", "seven", false},
        {"option name Ponder type check default false", "true", true},
        {"option name Ponder type check default false", "false", true},
        {"option name Ponder type check default false", "TRUE", true},
        {"option name Ponder type check default false", "yes", false},
        {"option name Ponder type check default false", "", false},
        {"option name Analysis Contempt type combo default Both var Both var Off var White var Black", "Off", true},
        {"option name Analysis Contempt type combo default Both var Both var Off var White var Black", "black", true},
        {"option name Analysis Contempt type combo default Both var Both var Off var White var Black", "Red", false},
        {"option name Analysis Contempt type combo default Both var Both var Off var White var Black", "", false},
        {"option name Mode type combo default Auto var Fast var Slow", "auto", true},
        {"option name Mode type combo default Auto var Fast var Slow", "Medium", false},
        {"option name Debug Log File type string default ", "/tmp/log file.txt", true},
        {"option name Debug Log File type string default ", "", true},
        {"option name Debug Log File type string default ", "a\nb", false},
        {"option name Debug Log File type string default ", "a\rb", false},
        {"option name SyzygyPath type string default <empty>", "/tb\n", false},
        {"option name Engine Name type string default x", "quit\nuci", false},
        {"option name Clear Hash type button", "", true},
        {"option name Clear Hash type button", "anything\n", true},
    };
    for (const TCase& c : cases) {
        // Starts with text in it so that the check below also proves that an accepted value clears
        // why.
        std::string why = "left from before";
        EXPECT_EQ(ValidOptionValue(Spec(c.Line), c.Value, &why), c.Valid) << c.Line << " / " << c.Value;
        EXPECT_EQ(why.empty(), c.Valid) << c.Line << " / " << c.Value << ": " << why;
        // The reason is optional, and leaving it out must not change the verdict.
        EXPECT_EQ(ValidOptionValue(Spec(c.Line), c.Value), c.Valid) << c.Line << " / " << c.Value;
    }
}

// The wording follows the option, not the mistake: for Hash, "0" and "x" give the same message. It
// names both bounds, only the lower, only the upper, or none, depending on which were announced.
// Bounds the wrong way round are left out of the message, as they are not applied.
TEST(OptionSpec, RefusalsSayWhy)
{
    struct TCase {
        const char* Line;
        const char* Value;
        const char* Why;
    };
    // A long list of choices is cut after six: the last combo has seven, a to g, and the message
    // names a to f and ends with 等.
    const TCase cases[] = {
        {"option name Hash type spin default 16 min 1 max 4096", "0", "Hash 必须是 1 到 4096 之间的整数"},
        {"option name Hash type spin default 16 min 1 max 4096", "x", "Hash 必须是 1 到 4096 之间的整数"},
        {"option name Lo type spin default 3 min 2", "1", "Lo 必须是不小于 2 的整数"},
        {"option name Hi type spin default 3 max 5", "6", "Hi 必须是不大于 5 的整数"},
        {"option name Level type spin default 3", "3.5", "Level 必须是整数"},
        {"option name Odd type spin default 5 min 10 max 3", "", "Odd 必须是整数"},
        {"option name Ponder type check default false", "on", "Ponder 只能是 true 或 false"},
        {"option name Analysis Contempt type combo default Both var Both var Off var White var Black", "Red",
            "Analysis Contempt 只能是以下之一: Both、Off、White、Black"},
        {"option name Style type combo default a var a var b var c var d var e var f var g", "h",
            "Style 只能是以下之一: a、b、c、d、e、f 等"},
        {"option name Debug Log File type string default ", "a\nb", "Debug Log File 不能含有换行符"},
    };
    for (const TCase& c : cases) {
        std::string why;
        EXPECT_FALSE(ValidOptionValue(Spec(c.Line), c.Value, &why)) << c.Line;
        EXPECT_EQ(why, c.Why) << c.Line;
    }
}

// Lines that ParseOptionLine refuses are passed over without stopping the reading: the banner, the
// id line, the empty line, the unknown type and the info string.
TEST(OptionSpec, ReadsTheOptionsOfAHandshake)
{
    // "threads" repeats "Threads" apart from case and counts as the same option, so its default of
    // 4 and maximum of 8 are dropped.
    const std::vector<std::string> lines = {
        "Fairy-Stockfish 11.1 LB 64 by Fabian Fichter",
        "id name Fairy-Stockfish 11.1 LB 64",
        "",
        "option name Threads type spin default 1 min 1 max 512",
        "option name Clear Hash type button",
        "option name Bogus type label",
        "info string option name Fake type check default true",
        "option name threads type spin default 4 min 1 max 8",
        "option name Ponder type check default false",
        "uciok",
    };
    const std::vector<TEngineOptionSpec> specs = ReadOptionSpecs(lines);
    std::vector<std::string> names;
    for (const TEngineOptionSpec& spec : specs)
        names.push_back(spec.Name);
    // The specs keep the order of announcement.
    EXPECT_EQ(names, (std::vector<std::string> {"Threads", "Clear Hash", "Ponder"}));
    // The first announcement of a name stands.
    ASSERT_EQ(specs.size(), 3u);
    // 512 comes from the first Threads line; 8 would mean that the later one had replaced it.
    EXPECT_EQ(specs[0].Max, 512);
    EXPECT_TRUE(ReadOptionSpecs({}).empty());
    EXPECT_TRUE(ReadOptionSpecs({"uciok", "id author x"}).empty());
}

// Case is ignored, and a blank and an underscore count as the same character. Otherwise the whole
// name must match: two blanks do not equal one, a trailing blank is not trimmed, and a part such
// as "Skill" finds nothing.
TEST(OptionSpec, FindsOptionsByNameInEitherForm)
{
    // Both lists must live as long as the cases, which point to them, and stay unchanged while a
    // found pointer is in use.
    const std::vector<TEngineOptionSpec> uci = ReadOptionSpecs({
        "option name Skill Level type spin default 20 min -20 max 20",
        "option name Clear Hash type button",
        "option name Hash type spin default 16 min 1 max 4096",
    });
    const std::vector<TEngineOptionSpec> ucci = ReadOptionSpecs({
        "option Skill_Level type spin default 20 min -20 max 20",
        "option hashsize type spin min 16 max 1024 default 64",
    });
    struct TCase {
        const std::vector<TEngineOptionSpec>* Specs;
        const char* Asked;
        const char* Found; // nullptr: none
    };
    const TCase cases[] = {
        {&uci, "Hash", "Hash"},
        {&uci, "hash", "Hash"},
        {&uci, "HASH", "Hash"},
        {&uci, "Skill_Level", "Skill Level"},
        {&uci, "skill level", "Skill Level"},
        {&uci, "clear_HASH", "Clear Hash"},
        {&uci, "Skill  Level", nullptr},
        {&uci, "Skill", nullptr},
        {&uci, "Hash ", nullptr},
        {&uci, "", nullptr},
        {&ucci, "Skill Level", "Skill_Level"},
        {&ucci, "HashSize", "hashsize"},
        {&ucci, "Hash Size", nullptr},
    };
    for (const TCase& c : cases) {
        const TEngineOptionSpec* found = FindOption(*c.Specs, c.Asked);
        // The two outcomes are checked apart, as found may be read only when a match is expected.
        if (!c.Found) {
            EXPECT_EQ(found, nullptr) << c.Asked;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.Asked;
        EXPECT_EQ(found->Name, c.Found) << c.Asked;
        // The result must point into the list that was passed in, not to a copy, so it is valid
        // only as long as that list is.
        EXPECT_GE(found, c.Specs->data());
        EXPECT_LT(found, c.Specs->data() + c.Specs->size());
    }
}

// Every option line of a live handshake is read, and every default it
// announces is a value its option takes.
TEST(OptionSpec, LiveHandshakesReadWhole)
{
    struct TProgram {
        std::string Path;
        const char* Hello;
        const char* Ok;
    };
    // The same program is asked in both protocols, since its option lines take a different form in
    // each.
    const TProgram programs[] = {
        {VANTOR_PROGRAM, "uci", "uciok"},
        {"/usr/games/fairy-stockfish", "uci", "uciok"},
        {"/usr/games/fairy-stockfish", "ucci", "ucciok"},
    };
    int read = 0;
    for (const TProgram& p : programs) {
        // A program that is not installed is left out without failing; read counts those that were
        // really asked.
        if (!std::filesystem::exists(p.Path))
            continue;
        const std::vector<std::string> lines = Handshake(p.Path, p.Hello, p.Ok);
        // A set, so that a line sent twice counts once, just as ReadOptionSpecs keeps one spec for
        // each name. The sizes then differ if any line was refused or if two different lines share
        // a name.
        std::set<std::string> announced;
        for (const std::string& line : lines)
            if (line.rfind("option ", 0) == 0)
                announced.insert(line);
        // Without this check an engine that gave no answer would pass, with zero specs for zero
        // lines.
        ASSERT_FALSE(announced.empty()) << p.Path << " " << p.Hello;
        const std::vector<TEngineOptionSpec> specs = ReadOptionSpecs(lines);
        EXPECT_EQ(specs.size(), announced.size()) << p.Path << " " << p.Hello;
        for (const TEngineOptionSpec& spec : specs) {
            std::string why;
            // A default sent as <empty> has been read as an empty string, which the text kinds
            // take, and a button takes any value. A spin announced without a default would fail
            // here.
            EXPECT_TRUE(ValidOptionValue(spec, spec.Default, &why)) << p.Path << ": " << why;
            // Comparing addresses also shows that no earlier option has a name that FindOption
            // takes for the same one.
            EXPECT_EQ(FindOption(specs, spec.Name), &spec);
            if (spec.Type == TType::Spin) {
                // Checked separately because ValidOptionValue takes any whole number when the
                // bounds are the wrong way round.
                EXPECT_LE(spec.Min, spec.Max) << spec.Name;
            }
        }
        ++read;
    }
    // Keeps the test from passing when every program was left out and nothing was read.
    EXPECT_GE(read, 1); // vantor at least
}
