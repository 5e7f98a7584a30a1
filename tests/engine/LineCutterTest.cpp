// Cutting the engine's output into lines, read by read, without a process.
#include "engine/EngineLineCutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TLines = std::vector<std::string>;

// Feeds each read in turn, as much as the cutter takes at a time.
TLines CutReads(TEngineLineCutter& cutter, const TLines& reads)
{
    // Cut returns how many bytes it took and the rest is offered again. The loop ends only because
    // Cut takes at least one byte of a read that is not empty.
    TLines lines;
    for (std::string_view read : reads)
        while (!read.empty())
            read.remove_prefix(cutter.Cut(read, lines));
    return lines;
}

std::string X(size_t n)
{
    return std::string(n, 'x');
}

TEST(LineCutter, LinesAsTheyAreRead)
{
    // pending is what the cutter still holds after the last read. With 10,000 bytes and no LF, two
    // full pieces of 4,095 leave and 10000 - 2 * 4095 = 1810 bytes wait. A CR folds only while it
    // is still in the buffer when its LF comes, so a CR that fills the buffer stays in its piece.
    struct Case {
        const char* name;
        TLines reads;
        TLines lines;
        std::string pending;
    } cases[] = {
        {"LF ends a line", {"a\nb\n"}, {"a", "b"}, ""},
        {"CR LF ends a line", {"a\r\nb\r\n"}, {"a", "b"}, ""},
        {"CR LF across reads, lone CR kept, empty line, partial line", {"readyok\r", "\na\rb\nx\n\ny\npar", "tial\n"},
            {"readyok", "a\rb", "x", "", "y", "partial"}, ""},
        {"lone CR at the end of a read stays when no LF follows", {"a\r", "b\n"}, {"a\rb"}, ""},
        {"only the CR next to the LF folds", {"a\r\r\n"}, {"a\r"}, ""},
        {"a partial line waits", {"info depth 1\npar"}, {"info depth 1"}, "par"},
        {"a long line comes in pieces of 4,095 bytes", {X(5000) + "\nreadyok\n"}, {X(4095), X(905), "readyok"}, ""},
        {"a line of 4,095 bytes fills the buffer: its LF ends an empty line", {X(4095) + "\n"}, {X(4095), ""}, ""},
        {"a CR in the 4,095th byte goes with its piece", {X(4094) + "\r\n"}, {X(4094) + "\r", ""}, ""},
        {"one byte less and the CR LF folds", {X(4093) + "\r\n"}, {X(4093)}, ""},
        {"no LF at all", {X(10000)}, {X(4095), X(4095)}, X(1810)},
    };
    for (const Case& c : cases) {
        TEngineLineCutter cutter;
        EXPECT_EQ(CutReads(cutter, c.reads), c.lines) << c.name;
        EXPECT_EQ(cutter.Pending(), c.pending) << c.name;
    }
}

TEST(LineCutter, AReadTakesAtMostTheRoomLeft)
{
    TEngineLineCutter cutter;
    TLines lines;
    EXPECT_EQ(cutter.Room(), 4095u);
    EXPECT_EQ(cutter.Cut("abc", lines), 3u);
    EXPECT_EQ(cutter.Room(), 4092u);
    // Three bytes are already held, so only 4,092 of these 5,000 fit. The full buffer leaves as
    // one piece within the same call, and the other 908 bytes are left to the caller.
    const std::string big = X(5000);
    EXPECT_EQ(cutter.Cut(big, lines), 4092u);
    EXPECT_EQ(lines, TLines {"abc" + X(4092)});
    EXPECT_EQ(cutter.Room(), 4095u) << "the piece has left the buffer";
}

TEST(LineCutter, TheLinesDoNotDependOnHowTheOutputIsSplitIntoReads)
{
    // Mixes the cases that a split could disturb: LF and CR LF endings, a lone CR inside a line,
    // and long lines for i = 0, 11, 22 and 33. Those have 4000, 4407, 4814 and 5221 bytes, the
    // first below the buffer size and the others above it.
    std::string output;
    for (int i = 0; i < 40; ++i)
        output += "info depth " + std::to_string(i) + (i % 3 ? "\r\n" : "\n") + (i % 7 ? "" : "a\rb\n")
            + (i % 11 ? "" : X(4000 + 37 * i) + "\r\n");
    // Ends on a CR without an LF, which has to stay in Pending because an LF could still follow.
    output += "bestmove h2e2\r";
    TEngineLineCutter whole;
    const TLines expected = CutReads(whole, {output});
    // Size 1 parts every CR from its LF; 4095 is the size of the buffer, and the last two are
    // larger than it.
    for (size_t size : {1, 2, 7, 4095, 4096, 9000}) {
        TLines reads;
        for (size_t at = 0; at < output.size(); at += size)
            reads.push_back(output.substr(at, size));
        TEngineLineCutter cutter;
        EXPECT_EQ(CutReads(cutter, reads), expected) << "reads of " << size;
        EXPECT_EQ(cutter.Pending(), "bestmove h2e2\r") << "reads of " << size;
    }
}

} // namespace
