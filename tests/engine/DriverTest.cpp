// The protocol driver on a channel in memory: the test plays the engine line
// by line, so nothing waits and no process runs.
#include "engine/EngineDriver.h"

#include "rules/ccMoveGen.h"
#include "rules/ccPosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TLines = std::vector<std::string>;

// Both constants are whole position commands, including the word fen, so they can be compared
// directly with entries of Sent.
const std::string kStart = "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
const std::string kAfter = "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2";

// Joins a driver to a channel in memory and keeps what passes in both directions. Everything runs
// inside the call that causes it, so a test can check the result on its next line. A test that
// replaces OnOutput has to call Collect itself if it wants Received, Raw and BatchSizes filled.
struct TDriverRig {
    TMemoryChannel Channel;
    // Built from Channel, which therefore has to be declared before it.
    TEngineDriver Driver {Channel};
    TLines Sent; // commands as the engine takes them
    TLines Received; // lines as the driver reads them
    TLines Raw; // the same lines as they crossed the pipe
    // One entry for each OnOutput call, which shows how the driver divided the bytes into reads.
    std::vector<size_t> BatchSizes;
    // A count rather than a flag, so that a second report of the same end would be noticed.
    int Ended = 0;
    int ExitCode = -1;
    bool Crashed = false;

    explicit TDriverRig(TEngineDialect::TKind dialect = TEngineDialect::Vantor)
    {
        // The handlers below capture this, so a rig must stay where it was constructed.
        Driver.SetDialect(dialect);
        Driver.OnOutput = [this](const TEngineBatch& b) { Collect(b); };
        Driver.OnSendLine = [this](std::string_view line) { Sent.emplace_back(line); };
        Driver.OnEnded = [this](int code, bool crashed) {
            ++Ended;
            ExitCode = code;
            Crashed = crashed;
        };
    }
    void Collect(const TEngineBatch& b)
    {
        // Each typed line has its raw counterpart at the same index, whatever the dialect changed
        // in it.
        EXPECT_EQ(b.Lines.size(), b.Raw.size());
        for (const TEngineLine& line : b.Lines)
            Received.push_back(line.Text);
        Raw.insert(Raw.end(), b.Raw.begin(), b.Raw.end());
        BatchSizes.push_back(b.Lines.size());
    }
    // The engine writes these lines, in one read.
    void Say(const std::string& lines) { Channel.Receive(lines + "\n"); }
    // The handshake of an engine that answers at once.
    void Handshake()
    {
        // With no options stored, this leaves one entry in Sent and two in Received; several tests
        // below count their offsets from there.
        Driver.SendLine("uci");
        Say("id name fake\nuciok");
    }
    int Count(const std::string& line) const { return static_cast<int>(std::count(Sent.begin(), Sent.end(), line)); }
    // What crossed the pipe, line by line.
    TLines Written() const
    {
        // Cuts the written bytes at each line feed. After the loop, at stands behind the last line
        // feed, so it equals the size only if no unfinished command is left over.
        TLines lines;
        size_t at = 0;
        for (size_t lf; (lf = Channel.Written.find('\n', at)) != std::string::npos; at = lf + 1)
            lines.push_back(Channel.Written.substr(at, lf - at));
        EXPECT_EQ(at, Channel.Written.size()) << "every command ends with its line feed";
        return lines;
    }
};

TEST(Driver, StoredOptionsGoOutAfterTheHandshakeAndASearchWaitsForReadyok)
{
    TDriverRig rig;
    // The last argument defers the option; before the handshake it is stored in any case.
    rig.Driver.SetOption("Ponder", "true", true);
    rig.Driver.SendLine("uci");
    rig.Driver.Go(kStart, "go depth 1");
    EXPECT_FALSE(rig.Driver.FThinking()) << "queued until the engine is ready";
    rig.Say("id name fake\nuciok");
    // One isready closes the run of options. Until its readyok arrives the driver does not count
    // as ready, so the queued search stays back.
    EXPECT_EQ(rig.Sent, (TLines {"uci", "setoption name Ponder value true", "isready"}));
    EXPECT_FALSE(rig.Driver.FThinking()) << "the options wait for their readyok";
    rig.Say("readyok");
    EXPECT_TRUE(rig.Driver.FThinking());
    rig.Say("bestmove h2e2");
    EXPECT_EQ(rig.Sent, (TLines {"uci", "setoption name Ponder value true", "isready", kStart, "go depth 1"}));
    EXPECT_EQ(rig.Written(), rig.Sent) << "the vantor dialect writes the commands as they are";
    EXPECT_TRUE(rig.Driver.FReady());
    EXPECT_FALSE(rig.Driver.FThinking());
    EXPECT_EQ(rig.Driver.EngineName(), "fake");
}

TEST(Driver, OptionsAreSentInByteOrderOfTheirNames)
{
    TDriverRig rig;
    rig.Driver.SetOption("b", "2", true);
    rig.Driver.SetOption("Ponder", "true", true);
    rig.Driver.SetOption("a", "1", true);
    rig.Driver.SetOption("b", "3", true); // a name set again replaces its value
    rig.Handshake();
    // In byte order capitals come before small letters, so Ponder precedes a although it was set
    // before it by chance of order only; b appears once, with its second value.
    EXPECT_EQ(rig.Sent,
        (TLines {"uci", "setoption name Ponder value true", "setoption name a value 1", "setoption name b value 3",
            "isready"}));
}

TEST(Driver, OnlyTheLastQueuedSearchIsSentAfterTheBestmove)
{
    TDriverRig rig;
    rig.Handshake();
    rig.Driver.Go(kStart, "go depth 1");
    // Only one search can wait. The next call replaces this one, so depth 2 is never sent.
    rig.Driver.Go(kAfter, "go depth 2");
    rig.Driver.Go(kAfter, "go depth 3");
    EXPECT_TRUE(rig.Driver.FThinking());
    EXPECT_EQ(rig.Sent, (TLines {"uci", kStart, "go depth 1"}));
    rig.Say("bestmove h2e2");
    EXPECT_EQ(rig.Sent, (TLines {"uci", kStart, "go depth 1", kAfter, "go depth 3"}));
    // The queued search started within the same read as the bestmove, so the driver is thinking
    // again already.
    EXPECT_TRUE(rig.Driver.FThinking());
}

TEST(Driver, OneStopAndOnePonderHitPerSearch)
{
    TDriverRig rig;
    rig.Handshake();
    // Without a running search both calls are dropped, not kept for the next one.
    rig.Driver.Stop();
    rig.Driver.PonderHit();
    EXPECT_EQ(rig.Sent, TLines {"uci"}) << "nothing to stop";
    rig.Driver.Go(kStart, "go ponder depth 5");
    rig.Driver.PonderHit();
    rig.Driver.PonderHit();
    rig.Driver.Stop();
    rig.Driver.Stop();
    EXPECT_EQ(rig.Count("stop"), 1);
    EXPECT_EQ(rig.Count("ponderhit"), 1);
    // The bestmove ends the search and with it the record that stop and ponderhit were already
    // sent.
    rig.Say("bestmove h2e2");
    EXPECT_FALSE(rig.Driver.FThinking());
    rig.Driver.Go(kStart, "go infinite");
    rig.Driver.Stop();
    EXPECT_EQ(rig.Count("stop"), 2) << "a new search may be stopped again";
}

TEST(Driver, NewGameWaitsForTheSearchAndForAQueuedSearch)
{
    struct Case {
        const char* name;
        bool secondSearch;
        // The whole expected traffic up to the new game's isready, so any extra or misplaced
        // command fails the comparison.
        TLines sent;
    } cases[] = {
        {"new game after the running search", false, {"uci", kStart, "go depth 1", "ucinewgame", "isready"}},
        {"a queued search goes first", true,
            {"uci", kStart, "go depth 1", kAfter, "go depth 2", "ucinewgame", "isready"}},
    };
    for (const Case& c : cases) {
        TDriverRig rig;
        rig.Handshake();
        rig.Driver.Go(kStart, "go depth 1");
        if (c.secondSearch)
            rig.Driver.Go(kAfter, "go depth 2");
        // Asked during a search, so it is held back. A search that was queued before it still runs
        // to its own bestmove first.
        rig.Driver.NewGame();
        EXPECT_EQ(rig.Count("ucinewgame"), 0) << c.name;
        rig.Say("bestmove h2e2");
        if (c.secondSearch) {
            EXPECT_EQ(rig.Count("ucinewgame"), 0) << c.name << ": the second search's bestmove comes first";
            rig.Say("bestmove h9g7");
        }
        EXPECT_EQ(rig.Sent, c.sent) << c.name;
        // The isready sent after ucinewgame has not been answered yet, so a new search would have
        // to wait here.
        EXPECT_FALSE(rig.Driver.FReady()) << c.name;
        rig.Say("readyok");
        EXPECT_TRUE(rig.Driver.FReady()) << c.name;
    }
}

TEST(Driver, DeferredOptionWaitsForTheNextEngineOutput)
{
    TDriverRig rig;
    rig.Handshake();
    // The driver is idle and ready, yet a deferred option is not sent now; it goes out with the
    // next output of the engine.
    rig.Driver.SetOption("Hash", "16", true);
    EXPECT_EQ(rig.Sent, TLines {"uci"});
    rig.Driver.SendLine("ping");
    // The word means nothing to the driver: any complete line from the engine releases the stored
    // option.
    rig.Say("pong");
    EXPECT_EQ(rig.Sent, (TLines {"uci", "ping", "setoption name Hash value 16", "isready"}));
}

TEST(Driver, ImmediateOptionWhenReadyElseStored)
{
    TDriverRig rig;
    rig.Driver.SetOption("Ponder", "false", false);
    EXPECT_TRUE(rig.Sent.empty()) << "no handshake yet: stored";
    rig.Handshake();
    // Answers the isready of the stored option. Only after this is the driver ready, so the next
    // option can go out at once.
    rig.Say("readyok");
    rig.Driver.SetOption("Hash", "8", false);
    EXPECT_EQ(rig.Sent,
        (TLines {"uci", "setoption name Ponder value false", "isready", "setoption name Hash value 8", "isready"}));
    EXPECT_FALSE(rig.Driver.FReady());
    rig.Say("readyok");
    EXPECT_TRUE(rig.Driver.FReady());
}

TEST(Driver, BestmoveWhileWaitingForReadyokDoesNotMakeItReady)
{
    TDriverRig rig;
    rig.Handshake();
    // Sends the option and an isready at once, which puts the driver into the waiting state this
    // test is about.
    rig.Driver.SetOption("Ponder", "true", false);
    // No search is running, so this bestmove must not be taken for the awaited readyok.
    rig.Say("bestmove a0a1");
    EXPECT_FALSE(rig.Driver.FReady());
    rig.Driver.Go(kStart, "go depth 1");
    EXPECT_EQ(rig.Count("go depth 1"), 0);
    rig.Say("readyok");
    // The first three entries are uci, the option and its isready; the queued search follows only
    // after the readyok.
    EXPECT_EQ(TLines(rig.Sent.begin() + 3, rig.Sent.end()), (TLines {kStart, "go depth 1"}));
}

TEST(Driver, ANewSearchAskedWhileHandlingTheBestmoveGoesOutAtOnce)
{
    TDriverRig rig;
    rig.Handshake();
    int searches = 0;
    // The driver updates its state before it hands over the batch, so inside this handler the
    // finished search no longer counts as running and Go() need not queue.
    rig.Driver.OnOutput = [&](const TEngineBatch& batch) {
        for (const TEngineLine& line : batch.Lines)
            if (line.Kind == TEngineLineKind::BestMove) {
                ++searches;
                EXPECT_FALSE(rig.Driver.FThinking());
                EXPECT_TRUE(rig.Driver.FReady());
                rig.Driver.Go(kAfter, "go depth 2");
                EXPECT_TRUE(rig.Driver.FThinking()) << "sent at once";
            }
    };
    rig.Driver.Go(kStart, "go depth 1");
    rig.Say("bestmove h2e2");
    rig.Say("bestmove h9g7");
    EXPECT_EQ(searches, 2);
    // Each of the two bestmoves asks for another search, so the command is sent twice.
    EXPECT_EQ(rig.Count("go depth 2"), 2);
}

TEST(Driver, EvaluateOnlyWhenIdleAndReady)
{
    TDriverRig rig;
    rig.Handshake();
    // The argument is a bare position; the driver puts the word fen before it and sends score as a
    // second line.
    rig.Driver.Evaluate("4k4/9/9/9/9/9/9/9/9/3K5 w");
    EXPECT_EQ(rig.Sent, (TLines {"uci", "fen 4k4/9/9/9/9/9/9/9/9/3K5 w", "score"}));
    EXPECT_TRUE(rig.Driver.FReady()) << "the flags do not change";
    rig.Driver.Go(kStart, "go depth 1");
    // A search is running, so nothing is sent and the count of score stays at 1.
    rig.Driver.Evaluate("4k4/9/9/9/9/9/9/9/9/3K5 w");
    EXPECT_EQ(rig.Count("score"), 1);
}

TEST(Driver, StrayBestmoveAndSecondUciokChangeNothing)
{
    TDriverRig rig;
    rig.Handshake();
    rig.Driver.SetOption("x", "1", false); // waits for readyok
    // Neither line answers the isready that is still open: the bestmove belongs to no search, and
    // the handshake is already over.
    rig.Say("bestmove h2e2\nuciok");
    EXPECT_FALSE(rig.Driver.FReady());
    rig.Say("readyok\nid name other");
    EXPECT_TRUE(rig.Driver.FReady());
    EXPECT_FALSE(rig.Driver.FThinking());
    EXPECT_TRUE(rig.Driver.FUciOk());
    EXPECT_EQ(rig.Driver.EngineName(), "fake") << "the first name counts";
}

TEST(Driver, EachReadIsOneBatchOfTypedAndRawLines)
{
    TDriverRig rig(TEngineDialect::Uci);
    // This read completes one line and leaves "uci" over. The second ends in a CR without its LF
    // and completes nothing. The LF of the third completes uciok, the info line follows in the
    // same batch, and "bestmo" waits for the fourth read. That gives batches of 1, 2 and 1.
    rig.Channel.Receive("id name x\r\nuci");
    rig.Channel.Receive("ok\r");
    rig.Channel.Receive("\ninfo depth 2 score cp 15 pv h2e2\nbestmo");
    rig.Channel.Receive("ve (none)\n");
    EXPECT_EQ(rig.BatchSizes, (std::vector<size_t> {1, 2, 1})) << "a read that ends no line gives no batch";
    EXPECT_EQ(rig.Received, (TLines {"id name x", "uciok", "info depth 2 score 15 pv h2e2", "bestmove"}));
    EXPECT_EQ(rig.Raw, (TLines {"id name x", "uciok", "info depth 2 score cp 15 pv h2e2", "bestmove (none)"}));
    EXPECT_TRUE(rig.Driver.FUciOk());
}

TEST(Driver, LongLinesAreSplitAndReadingGoesOn)
{
    TDriverRig rig;
    rig.Handshake();
    // A read takes at most 4095 bytes, so the 5000 are handed over as lines of 4095 and 905.
    rig.Say(std::string(5000, 'x') + "\nreadyok");
    ASSERT_EQ(rig.Received.size(), 5u);
    EXPECT_EQ(rig.Received[2], std::string(4095, 'x'));
    EXPECT_EQ(rig.Received[3], std::string(905, 'x'));
    EXPECT_EQ(rig.Received[4], "readyok");
    // The handshake gave the batch of 2. The full piece comes alone, and the remaining 905 bytes
    // share a batch with readyok.
    EXPECT_EQ(rig.BatchSizes, (std::vector<size_t> {2, 1, 2})) << "the piece is a read of its own";
}

TEST(Driver, FailedWritesRaiseWithWhatWasWritten)
{
    struct Case {
        const char* name;
        bool fail;
        // -1 sets no limit; any other value is the number of bytes the channel accepts.
        long long limit;
        std::string line;
        std::string message;
        std::string written;
    } cases[] = {
        {"write fails", true, -1, "isready", "WriteFile to engine fail.ErrorCode=1,ErrorMsg=Broken pipe.", ""},
        {"part written", false, 3, "isready", "WirteFile to engine not complete.(isready\n) len=8, write=3.", "isr"},
        {"too long for a line", false, -1, std::string(70000, 'a'),
            "WirteFile to engine not complete.(" + std::string(65536, 'a') + ") len=70001, write=0.", ""},
    };
    for (const Case& c : cases) {
        TDriverRig rig;
        rig.Channel.FailWrites = c.fail;
        rig.Channel.WriteLimit = c.limit;
        rig.Channel.FailCode = 1;
        rig.Channel.FailText = "Broken pipe";
        try {
            rig.Driver.SendLine(c.line);
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& e) {
            // The messages are compared as whole strings. In the second case, isready and its line
            // feed make len=8, of which 3 bytes got out. In the third, the 70001 bytes are over
            // the limit, so nothing is written and the message quotes only the first 65536.
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
        EXPECT_EQ(rig.Channel.Written, c.written) << c.name;
        EXPECT_EQ(rig.Sent, TLines {c.line}) << c.name << ": the command is announced before it is written";
    }
}

TEST(Driver, AFailedWriteWhileReadingLosesNoOutput)
{
    TDriverRig rig;
    rig.Handshake();
    rig.Driver.Go(kStart, "go depth 1");
    // no
    rig.Driver.Go(kAfter, "go depth 2"); // sent after the bestmove
    rig.Channel.FailWrites = true;
    // The bestmove's batch sends the queued search, which fails; the long
    // line after it has not been read yet.
    EXPECT_THROW(rig.Say("bestmove h2e2\n" + std::string(5000, 'y') + "\ninfo depth 1"), std::runtime_error);
    // The owner got the bestmove before the queued search was sent, so the failed write takes
    // nothing away from it.
    EXPECT_EQ(rig.Received.back(), "bestmove h2e2");
    rig.Channel.FailWrites = false;
    // This read first goes on with the bytes left from the interrupted one, then takes the new
    // line.
    rig.Say("readyok");
    // Two lines of the handshake, the bestmove and the four compared below: the long line in two
    // pieces, the info line that only now gets its line feed, and readyok.
    ASSERT_EQ(rig.Received.size(), 7u);
    EXPECT_EQ(TLines(rig.Received.begin() + 3, rig.Received.end()),
        (TLines {std::string(4095, 'y'), std::string(905, 'y'), "info depth 1", "readyok"}));
}

TEST(Driver, AnErrorOfTheOwnerStillLetsTheQueuedSearchGoOut)
{
    // With a handler, each error is handed over after the queued commands;
    // without one, the first is raised once all the bytes have been read.
    for (const bool handler : {true, false}) {
        TDriverRig rig;
        rig.Handshake();
        std::vector<std::string> errors;
        if (handler)
            rig.Driver.OnOwnerError = [&](std::exception_ptr error) {
                // The count is checked at the moment the error is handed over, which proves the
                // order and not only the final result.
                EXPECT_EQ(rig.Count("go depth 2"), 1) << "the queued search is out first";
                try {
                    std::rethrow_exception(error);
                } catch (const std::runtime_error& e) {
                    errors.push_back(e.what());
                }
            };
        rig.Driver.OnOutput = [&](const TEngineBatch& batch) {
            // Collecting before throwing keeps the line that causes the error in Received.
            rig.Collect(batch);
            for (const TEngineLine& line : batch.Lines)
                if (line.Kind == TEngineLineKind::BestMove)
                    throw std::runtime_error("Engine send invalidate move.(" + line.Text + ")");
        };
        rig.Driver.Go(kStart, "go depth 1");
        rig.Driver.Go(kAfter, "go depth 2"); // queued behind the first
        // Two reads in one: the bestmove fills the first, the info comes in the second.
        const std::string output = "bestmove h2e2\n" + std::string(4081, 'x') + "\ninfo depth 1\nbestmove h9g7\n";
        if (handler) {
            EXPECT_NO_THROW(rig.Channel.Receive(output));
            EXPECT_EQ(errors,
                (TLines {
                    "Engine send invalidate move.(bestmove h2e2)", "Engine send invalidate move.(bestmove h9g7)"}));
        } else {
            try {
                rig.Channel.Receive(output);
                ADD_FAILURE() << "the owner's error is raised";
            } catch (const std::runtime_error& e) {
                // Both bestmoves make the owner throw, but without a handler only the first error
                // reaches the caller.
                EXPECT_STREQ(e.what(), "Engine send invalidate move.(bestmove h2e2)");
            }
        }
        EXPECT_EQ(rig.Count("go depth 2"), 1) << handler;
        EXPECT_EQ(rig.Received.back(), "bestmove h9g7") << handler << ": the rest of the output was read";
    }
}

TEST(Driver, EngineThatEndsIsReportedOnceAfterItsLastWordsAndCommandsDoNothing)
{
    TDriverRig rig;
    rig.Handshake();
    rig.Driver.Go(kStart, "go depth 5");
    rig.Channel.Receive("info depth 1 score 5 pv h2e2\npartial"); // the partial line is never read
    rig.Channel.Close(134, true);
    EXPECT_EQ(rig.Received.back(), "info depth 1 score 5 pv h2e2");
    EXPECT_EQ(rig.Ended, 1);
    EXPECT_EQ(rig.ExitCode, 134);
    EXPECT_TRUE(rig.Crashed);
    EXPECT_FALSE(rig.Driver.FThinking());
    EXPECT_FALSE(rig.Driver.FReady());
    EXPECT_TRUE(rig.Driver.Ended());
    // Everything after the end is compared with this copy, so not a single byte may be added by
    // the commands below.
    const std::string written = rig.Channel.Written;
    rig.Driver.Stop();
    rig.Driver.Go(kStart, "go depth 1");
    rig.Driver.SendLine("isready");
    rig.Driver.NewGame();
    rig.Driver.SetOption("Hash", "1", false);
    // A second close with other values must neither raise the count nor be reported as a new end.
    rig.Channel.Close(0, false);
    EXPECT_EQ(rig.Channel.Written, written);
    EXPECT_EQ(rig.Ended, 1);
}

TEST(Driver, OutputAndEndThatComeWhileTheOwnerHandlesABatchFollowInOrder)
{
    TDriverRig rig;
    rig.Handshake();
    // Limits the nested input to the first batch; otherwise each batch would cause another one.
    bool nested = false;
    TLines endedAfter;
    // Keeps a copy of the lines received up to the end, so a line that came later would show up as
    // a difference.
    rig.Driver.OnEnded = [&](int, bool) { endedAfter = rig.Received; };
    rig.Driver.OnOutput = [&](const TEngineBatch& batch) {
        rig.Collect(batch);
        if (!nested) {
            nested = true;
            // The owner lets the event loop run: newer output and the end arrive.
            rig.Channel.Receive("c\n");
            rig.Channel.Close(0, false);
            EXPECT_EQ(rig.Received.back(), "a") << "nothing is read inside the owner's handling";
        }
    };
    // "a", its line feed and 4093 letters fill a read of 4095 bytes, so the closing line feed is
    // still unread while the handler runs. The nested "c" has to line up behind it.
    rig.Channel.Receive("a\n" + std::string(4093, 'b') + "\n");
    EXPECT_EQ(rig.Received, (TLines {"id name fake", "uciok", "a", std::string(4093, 'b'), "c"}));
    EXPECT_EQ(endedAfter, rig.Received) << "the end comes after every line";
}

TEST(Driver, AnAbandonedEngineIsNeverReported)
{
    TDriverRig rig;
    rig.Driver.SendLine("uci");
    // From here the driver behaves as if the engine had ended, except that the owner is not told:
    // commands do nothing and the later close is not reported.
    rig.Driver.Abandon();
    rig.Driver.SendLine("isready");
    rig.Channel.Close(0, false);
    EXPECT_EQ(rig.Ended, 0);
    EXPECT_EQ(rig.Sent, TLines {"uci"});
    EXPECT_TRUE(rig.Driver.Ended());
}

TEST(Driver, AnEngineThatCountsRanksFromOneSpeaksOursThroughTheDriver)
{
    struct Case {
        const char* name;
        const char* option; // listed before uciok
        bool fromOne;
        const char* moves; // the position's moves as written
        const char* info; // as the engine says them
        const char* best;
    } cases[] = {
        {"multi-variant UCI", "option name UCI_Variant type combo default chess var xiangqi", true, "moves h3e3 h10g8",
            "info depth 2 score cp 7 pv b1c3 b10c8", "bestmove b1c3 ponder b10c8"},
        {"xiangqi UCI", "option name Hash type spin default 16", false, "moves h2e2 h9g7",
            "info depth 2 score cp 7 pv b0c2 b9c7", "bestmove b0c2 ponder b9c7"},
    };
    const std::string position = "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
    for (const Case& c : cases) {
        TDriverRig rig(TEngineDialect::Uci);
        rig.Driver.SendLine("uci");
        // The option has to come before uciok, because the handshake settles how ranks are
        // numbered.
        rig.Say(std::string(c.option) + "\nuciok");
        EXPECT_EQ(rig.Driver.Dialect().RanksFromOne(), c.fromOne) << c.name;
        rig.Driver.Go(position + " moves h2e2 h9g7", "go depth 2");
        // Entry 0 is uci; Go() writes the position before the go command. The caller uses the same
        // moves in both cases, and only the first engine sees them one rank higher.
        EXPECT_EQ(rig.Written()[1], "position " + position + " " + c.moves) << c.name;
        rig.Say(std::string(c.info) + "\n" + c.best);
        // Both engines must end up in the same numbering, so the expected text is the same for
        // both cases.
        EXPECT_EQ(rig.Received[rig.Received.size() - 2], "info depth 2 score 7 pv b0c2 b9c7") << c.name;
        EXPECT_EQ(rig.Received.back(), "bestmove b0c2 ponder b9c7") << c.name;
        // The raw line keeps the engine's own numbering, even where the typed line was shifted.
        EXPECT_EQ(rig.Raw.back(), c.best) << c.name;
        EXPECT_FALSE(rig.Driver.FThinking()) << c.name;
    }
}

} // namespace

namespace {

// A go that names the moves to search reaches a UCCI engine as the moves it
// must leave out, on a line of its own before the go.
TEST(Driver, UcciEnginesAreToldTheMovesLeftOut)
{
    TDriverRig rig(TEngineDialect::Ucci);
    rig.Driver.SendLine("uci");
    rig.Say("ucciok");
    // Rebuilds the position that kAfter describes, so the move list below is the one that belongs
    // to the search.
    TccPosition pos;
    pos.LoadFen(TccPosition::StartFen);
    pos.AppendMove(TccPosition::IccsToMove("h2e2"));
    std::string go = "go infinite searchmoves";
    for (int move : GenerateLegalMoves(pos)) {
        const std::string word = TccPosition::MoveToIccs(move);
        // Names every legal move except these two, which are therefore the ones the engine must be
        // told to leave out.
        if (word != "h9g7" && word != "b7e7")
            go += " " + word;
    }
    rig.Driver.Go(kAfter, go);
    const TLines written = rig.Written();
    // The handshake command, the position, the banned moves and the go: the last three come from a
    // single Go() call.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0], "ucci");
    EXPECT_EQ(written[1], "position " + kAfter);
    EXPECT_EQ(written[2], "banmoves h9g7 b7e7") << "in the order the moves are generated";
    EXPECT_EQ(written[3], "go infinite");
    EXPECT_EQ(rig.Sent, TLines(written.begin(), written.end())) << "each line is told apart";

    // Naming every legal move leaves nothing out.
    rig.Say("bestmove b9c7");
    std::string all = "go infinite searchmoves";
    for (int move : GenerateLegalMoves(pos))
        all += " " + TccPosition::MoveToIccs(move);
    rig.Driver.Go(kAfter, all);
    // With no move left out, the go still loses its searchmoves part, and what remains is the
    // plain command.
    EXPECT_EQ(rig.Written().back(), "go infinite");
}

} // namespace

namespace {

TEST(Driver, AButtonGoesOutWhenTheEngineIsIdleAndReady)
{
    TDriverRig rig;
    rig.Handshake();
    rig.Driver.Go(kStart, "go infinite");
    // A button is an option without a value. Pressed during a search, it is kept until the
    // bestmove and then sent with an isready of its own.
    rig.Driver.PressButton("Clear Hash");
    EXPECT_EQ(rig.Count("setoption name Clear Hash"), 0) << "not during a search";
    rig.Say("bestmove h2e2");
    EXPECT_EQ(rig.Sent, (TLines {"uci", kStart, "go infinite", "setoption name Clear Hash", "isready"}));
    // Without this answer the driver would not be ready, and the second press could not go out at
    // once.
    rig.Say("readyok");
    rig.Driver.PressButton("Clear Hash");
    EXPECT_EQ(rig.Count("setoption name Clear Hash"), 2) << "at once when idle";
    EXPECT_FALSE(rig.Driver.FReady()) << "and acknowledged";
}

} // namespace
