// The link against a real X server: the test opponent program draws a board,
// the connector reads it through Xlib and plays moves into it.
// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "connector/Connector.h"
#include "connector/QtTimers.h"
#include "connector/x11/X11Screen.h"

#include "BrowserBoard.h"
#include "ChildProcess.h"
#include "TempDir.h"
#include "TestPositions.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <X11/Xlib.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// The opponent program, its standard output gathered while the event loop runs.
class TOpponent {
public:
    // Waits up to ten seconds for the "ready " line, whose text after those six characters holds
    // the two window ids. If it doesn't come, Top stays 0, which StartOpponent turns into a
    // failure.
    TOpponent(const std::vector<std::string>& args, const std::string& log)
    {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--log", log});
        m_Process = std::make_unique<TChildProcess>(KELMIRA_OPPONENT, all);
        const auto ready = m_Process->WaitFor("ready ", 10s);
        if (ready) {
            std::istringstream in(ready->substr(6));
            in >> Top >> Board;
        }
    }
    void Send(const std::string& line) { m_Process->Send(line); }
    // Lines that arrived, without waiting.
    void Poll()
    {
        while (auto line = m_Process->ReadLine(0ms))
            Lines.push_back(*line);
    }
    // Finds the first gathered line that starts with prefix and drops it together with the lines
    // before it. Later calls therefore look only at what came after, and one line can't satisfy
    // two waits. Without a match nothing is dropped.
    bool Has(const std::string& prefix)
    {
        for (auto it = Lines.begin(); it != Lines.end(); ++it)
            if (it->rfind(prefix, 0) == 0) {
                Lines.erase(Lines.begin(), it + 1);
                return true;
            }
        return false;
    }
    std::optional<int> Wait(std::chrono::milliseconds t) { return m_Process->Wait(t); }

    TWindowId Top = 0;
    TWindowId Board = 0;
    std::deque<std::string> Lines;

private:
    std::unique_ptr<TChildProcess> m_Process;
};

// A file that can't be opened gives an empty list.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test gets its own directory, screen connection and timers. The links made by Link() use
// Screen and Timers and write to the lists here, so they have to be gone before the fixture is;
// the tests hold them as locals.
class LinkUnderX : public ::testing::Test {
protected:
    TTempDir Dir;
    // Built from Dir, which has to stay declared above it.
    std::string Log = Dir.File("opponent.log");
    TX11Screen Screen;
    TQtTimerService Timers;
    std::unique_ptr<TOpponent> Opponent;
    std::vector<std::string> Moves; // seen by the link
    std::vector<std::string> Syncs;
    bool Disconnected = false;

    // A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(Screen.IsOpen()) << "no X display"; }

    // Runs the event loop (and gathers the opponent's lines) until done or ms.
    bool Pump(
        int ms, const std::function<bool()>& done = [] { return false; })
    {
        // Each round handles pending events for at most 5 ms, collects the opponent's lines, asks
        // done, then sleeps 2 ms. Tests wait through this instead of plain sleeping, because the
        // link's timers need the event loop to fire. With the default done it runs for the full
        // time.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (Opponent)
                Opponent->Poll();
            if (done())
                return true;
            std::this_thread::sleep_for(2ms);
        }
        // Asked once more, so that something which came true during the last sleep still counts.
        return done();
    }
    bool WaitLine(const std::string& prefix, int ms = 5000)
    {
        // The link goes on scanning during this wait, so moves may already be in Moves when it
        // returns.
        return Pump(ms, [&] { return Opponent->Has(prefix); });
    }
    void StartOpponent(std::vector<std::string> args)
    {
        Opponent = std::make_unique<TOpponent>(args, Log);
        ASSERT_NE(Opponent->Top, 0u) << "the opponent did not start";
    }
    TConnConfig CalibrateAt(int pitch)
    {
        TConnConfig scheme;
        scheme.proj_name = "opponent";
        // Only a part of the window's title, which goes on with the program's state.
        scheme.title = "XQ Opponent";
        // The top-left piece is centred one pitch in from the board window's corner, both ways.
        // EXPECT is used since a fatal ASSERT can't return from a function with a result.
        EXPECT_TRUE(Calibrate(Screen, Opponent->Board, {pitch, pitch}, scheme));
        return scheme;
    }
    // A link to the opponent with the scheme, wired to the lists above and started.
    std::unique_ptr<TConnector> Link(
        const TConnConfig& scheme, int side, int scanInterval = 50, int moveType = 0, TWindowId top = 0)
    {
        // The callbacks are set before StartLink, because the first reading is made inside it: the
        // tests find Synced() true as soon as this returns, and a handler set later would miss
        // that "sync". Tests that send no moves pass side -1, the others 0 for red or 1 for black.
        auto link = std::make_unique<TConnector>(Screen, Timers);
        // A move packs its start square in the high byte and its target in the low one, the same
        // layout that the tests take apart with code >> 8 and code & 0xff.
        link->OnMove
            = [this](TConnector*, int from, int to, int) { Moves.push_back(TccPosition::MoveToIccs(from * 256 + to)); };
        link->OnSyncChanged = [this](bool synced) { Syncs.push_back(synced ? "sync" : "lost"); };
        link->OnDisconnect = [this](TConnector*) { Disconnected = true; };
        link->SetConfig(&scheme);
        link->SetScanInterval(scanInterval);
        link->SetMoveType(moveType);
        // The browser tests have to pass top, because Opponent is null there.
        link->StartLink(top ? top : Opponent->Top, side);
        return link;
    }
};

// One run of the following test: the distance between neighbouring points in pixels, and whether
// the board is turned before the link starts.
struct TBoardCase {
    int Pitch;
    bool BlackBottom;
};

class LinkFollowsTheOpponent : public LinkUnderX, public ::testing::WithParamInterface<TBoardCase> { };

TEST_P(LinkFollowsTheOpponent, ReadsTheStartAndFortyAnimatedMoves)
{
    const auto [pitch, blackBottom] = GetParam();
    StartOpponent({"--pitch", std::to_string(pitch), "--animate", "120", "--highlight", "--human", "both"});
    const TConnConfig scheme = CalibrateAt(pitch);
    // The square is one pixel smaller than the pitch, 28 for a pitch of 29.
    EXPECT_EQ(scheme.square_width, pitch - 1);
    if (blackBottom) {
        // Turned only after the calibration, so a scheme taken with red at the bottom has to serve
        // for the other way up too.
        Opponent->Send("flip");
        ASSERT_TRUE(WaitLine("flipped"));
    }
    ASSERT_EQ(FindSchemeWindow(Screen, scheme), Opponent->Top);
    const auto link = Link(scheme, -1);
    ASSERT_TRUE(link->Synced());
    EXPECT_EQ(link->Reversed(), blackBottom ? 1 : 0);
    EXPECT_EQ(link->RefFen(), TccPosition::StartFen);

    // The seed comes from the case, for example 34 for pitch 17 with red at the bottom and 35 with
    // black, so each case has its own game and repeats it on every run.
    std::mt19937 rng(pitch * 2 + blackBottom);
    const TccPosition game = RandomGame(rng, 40);
    // The fixture's list Moves hides the free function of that name, hence the leading colons.
    const std::vector<std::string> played = ::Moves(game);
    ASSERT_EQ(played.size(), 40u);
    for (const std::string& move : played) {
        Opponent->Send("move " + move);
        ASSERT_TRUE(WaitLine("moved " + move)) << move;
        Pump(150); // the next move comes a few scans later
    }
    Pump(300);
    EXPECT_EQ(Moves, played);
    // A single entry means that no sliding piece or highlight made the link lose the board on the
    // way.
    EXPECT_EQ(Syncs, std::vector<std::string> {"sync"});
    EXPECT_EQ(link->LinkPosition().GetFen(), game.GetFen());
}

INSTANTIATE_TEST_SUITE_P(PitchesAndSides, LinkFollowsTheOpponent,
    ::testing::Values(TBoardCase {17, false}, TBoardCase {17, true}, TBoardCase {29, false}, TBoardCase {29, true},
        TBoardCase {40, false}, TBoardCase {40, true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, as in Pitch17BlackBottom.
        return "Pitch" + std::to_string(info.param.Pitch) + (info.param.BlackBottom ? "BlackBottom" : "RedBottom");
    });

// How is the word that the opponent's log has to show for every press and release of this style.
struct TClickCase {
    int MoveType;
    const char* How;
    bool BlackBottom;
};

std::string ClickCaseName(const ::testing::TestParamInfo<TClickCase>& info)
{
    // Indexed by MoveType, so a further style needs a further entry. How is not part of the name;
    // two cases with the same style and side would clash, and GoogleTest refuses duplicate names.
    const char* names[] = {"YT", "QQ", "BF"};
    return std::string(names[info.param.MoveType]) + (info.param.BlackBottom ? "BlackBottom" : "RedBottom");
}

class LinkClicksIntoTheOpponent : public LinkUnderX, public ::testing::WithParamInterface<TClickCase> { };

TEST_P(LinkClicksIntoTheOpponent, MovesArriveAsTheStyleSays)
{
    const auto [moveType, how, blackBottom] = GetParam();
    const std::string human = blackBottom ? "black" : "red";
    // The replies are fixed beforehand and belong to the two moves in ours, so the three lists of
    // moves in this test have to be changed together.
    StartOpponent({"--pitch", "40", "--human", human, "--replies", blackBottom ? "b0c2 b2a2" : "h9g7 b9c7",
        "--reply-delay", "200", "--animate", "100"});
    const TConnConfig scheme = CalibrateAt(40);
    if (blackBottom) {
        Opponent->Send("flip");
        ASSERT_TRUE(WaitLine("flipped"));
        // Played before the link starts, so that it is black's turn when we join. The link takes
        // that position as its start, and h2e2 is therefore missing from expected.
        Opponent->Send("move h2e2"); // red (the opponent) opens
        ASSERT_TRUE(WaitLine("moved h2e2"));
    }
    const auto link = Link(scheme, blackBottom ? 1 : 0, 50, moveType);
    ASSERT_TRUE(link->Synced());
    const std::vector<std::string> ours
        = blackBottom ? std::vector<std::string> {"h9g7", "b9c7"} : std::vector<std::string> {"h2e2", "h0g2"};
    for (const std::string& move : ours) {
        const int code = TccPosition::IccsToMove(move);
        // Parked at a known place well away from the start position, so that the check below can
        // tell whether SendMove brought the pointer back before returning.
        Screen.MovePointer({1000, 900});
        link->SendMove(code >> 8, code & 0xff);
        EXPECT_EQ(Screen.PointerPosition(), (TScreenPoint {1000, 900})) << "the pointer is put back";
        // The ending "by clicks" ties the line to our own input. The match also removes it, so the
        // next wait for "moved " can only be met by the reply.
        ASSERT_TRUE(WaitLine("moved " + move + " by clicks")) << move;
        ASSERT_TRUE(WaitLine("moved ")) << "the reply";
        // Time for several scans, so that the reply is known to the link before our next move goes
        // out.
        Pump(300);
    }
    // Our moves and the replies, all seen on the other board.
    const std::vector<std::string> expected = blackBottom ? std::vector<std::string> {"h9g7", "b0c2", "b9c7", "b2a2"}
                                                          : std::vector<std::string> {"h2e2", "h9g7", "h0g2", "b9c7"};
    EXPECT_EQ(Moves, expected);
    // The log says how each click came.
    int presses = 0;
    for (const std::string& line : ReadLines(Log)) {
        if (line.rfind("press ", 0) == 0 || line.rfind("release ", 0) == 0) {
            // Releases are checked for the word as well, but only presses are counted.
            EXPECT_NE(line.find(how), std::string::npos) << line;
            presses += line.rfind("press ", 0) == 0;
        }
    }
    // Two moves, each with one click on the start square and one on the target.
    EXPECT_EQ(presses, 4);
}

// Posted clicks expect "sent" too: the log tells sent events from real pointer input, not one way
// of sending from the other.
INSTANTIATE_TEST_SUITE_P(Styles, LinkClicksIntoTheOpponent,
    ::testing::Values(TClickCase {TConnector::mtSent, "sent", false}, TClickCase {TConnector::mtPosted, "sent", true},
        TClickCase {TConnector::mtInput, "real", false}, TClickCase {TConnector::mtInput, "real", true}),
    ClickCaseName);

// One new reading has to be explained by two moves at once, ours and the answer to it.
TEST_F(LinkUnderX, TheOwnMoveAndTheReplyBetweenTwoScans)
{
    StartOpponent({"--pitch", "29", "--replies", "h9g7", "--reply-delay", "0"});
    const TConnConfig scheme = CalibrateAt(29);
    // Scans far enough apart for both moves to land between two of them.
    const auto link = Link(scheme, 0, 2000, TConnector::mtPosted);
    const int code = TccPosition::IccsToMove("h2e2");
    link->SendMove(code >> 8, code & 0xff);
    ASSERT_TRUE(WaitLine("moved h9g7"));
    // Longer than one scan interval of 2000 ms, and cut short once the move is reported.
    Pump(2500, [&] { return !Moves.empty(); });
    // Only the reply is reported, though both moves are entered in the link's game.
    EXPECT_EQ(Moves, std::vector<std::string> {"h9g7"});
    EXPECT_EQ(link->MoveCount(), 2);
    // The first move is at index 1 of the list, not 0.
    EXPECT_EQ(link->LinkPosition().m_MoveList[1].IccsText, "h2e2");
}

// Calls the screen directly, without a link: a press that asks for an answer has to come back with
// false, so that a program which hangs can't hang the connector too.
TEST_F(LinkUnderX, ASyncClickToAProgramThatNeverAnswersGivesUp)
{
    StartOpponent({"--pitch", "29", "--no-ping"});
    const TConnConfig scheme = CalibrateAt(29);
    const auto ack = Screen.SendButton(Opponent->Board, {scheme.x, scheme.y}, true, true, 300);
    EXPECT_FALSE(ack) << "no answer to the ping";
}

TEST_F(LinkUnderX, CoveredMovedAwayAndClosedWindows)
{
    StartOpponent({"--pitch", "40", "--at", "100,100"});
    const TConnConfig scheme = CalibrateAt(40);
    const auto link = Link(scheme, -1);
    ASSERT_TRUE(link->Synced());

    // Covered by a blank window: the readings are not plausible and change nothing.
    Display* other = XOpenDisplay(nullptr);
    // A connection of its own, so the cover belongs to another client than the one reading the
    // board.
    ASSERT_NE(other, nullptr);
    const Window cover = XCreateSimpleWindow(other, DefaultRootWindow(other), 50, 50, 700, 700, 0, 0, 0xffffff);
    XSetWindowAttributes attributes;
    // Tells a window manager to leave the window alone, so it stays at the place and size given.
    // It has to be set before the window is mapped.
    attributes.override_redirect = True;
    XChangeWindowAttributes(other, cover, CWOverrideRedirect, &attributes);
    XMapRaised(other, cover);
    // Xlib buffers requests; this returns once the server has handled them, so the cover is up
    // before the move is played beneath it.
    XSync(other, False);
    Opponent->Send("move h2e2");
    ASSERT_TRUE(WaitLine("moved h2e2"));
    Pump(300);
    // The move was made but can't be seen: no guess is reported, and the link isn't given up.
    EXPECT_TRUE(Moves.empty());
    EXPECT_TRUE(link->Linked());
    XDestroyWindow(other, cover);
    XSync(other, False);
    XCloseDisplay(other);
    Pump(400);
    EXPECT_EQ(Moves, std::vector<std::string> {"h2e2"}) << "the move made while covered, once uncovered";

    // Dragged partly off the screen: no reading, no error; back again: reading resumes.
    Opponent->Send("moveto -300 100");
    Pump(300);
    Opponent->Send("move h9g7");
    ASSERT_TRUE(WaitLine("moved h9g7"));
    Pump(300);
    // Still only h2e2, since h9g7 was played while part of the window was off the screen.
    EXPECT_EQ(Moves.size(), 1u);
    Opponent->Send("moveto 100 100");
    Pump(400);
    EXPECT_EQ(Moves, (std::vector<std::string> {"h2e2", "h9g7"}));
    // Neither the cover nor the time off the screen counted as losing the board, so "lost" was not
    // reported and no second "sync" followed.
    EXPECT_EQ(Syncs, std::vector<std::string> {"sync"});

    // Closed between two scans.
    Opponent->Send("quit");
    // Waits for the process to end, so that the window is surely gone when the link scans again.
    ASSERT_TRUE(Opponent->Wait(5s).has_value());
    Pump(2000, [&] { return Disconnected; });
    EXPECT_TRUE(Disconnected);
    // The link ends itself and stops its timer, so no further scans go to a window that is gone.
    EXPECT_FALSE(link->Linked());
    EXPECT_FALSE(link->ScanTimerActive());
}

TEST_F(LinkUnderX, TheArenaModePressesJoinWhenTheOtherProgramIsIdle)
{
    StartOpponent({"--pitch", "29"}); // its title ends in "空闲"
    const TConnConfig scheme = CalibrateAt(29);
    const auto link = Link(scheme, -1);
    // Both buttons are found while linking, before the automatic mode is switched on.
    ASSERT_NE(link->JoinButton(), 0u);
    ASSERT_NE(link->StartButton(), 0u);
    link->SetYtAuto(true);
    ASSERT_TRUE(WaitLine("state 等候", 4000)) << "加入 pressed";
    // Waiting for the other player: neither button is pressed again.
    Pump(2500);
    // The log holds other kinds of lines as well, so only those about buttons are compared.
    std::vector<std::string> presses;
    for (const std::string& line : ReadLines(Log))
        if (line.rfind("button ", 0) == 0)
            presses.push_back(line);
    // One entry shows that the join button was pressed once, the start button not at all, and that
    // the press was a sent one.
    EXPECT_EQ(presses, std::vector<std::string> {"button 加入 sent"});
}

// The command line's view of the same: windows, calibration and following.
TEST_F(LinkUnderX, TheCommandLineCalibratesReadsAndFollows)
{
    // The byte 0xff can't occur in valid UTF-8. The listing has to show it as the four characters
    // \xff and keep the Chinese text after it intact.
    StartOpponent({"--pitch", "29", "--title", "XQ \xff Opponent"});
    const std::string db = Dir.File("connect.bin");
    // Runs the tool to its end and returns its exit code with all its output. Reading stops when
    // no line comes for ten seconds or the output ends; -1 stands for a tool that did not finish.
    auto run = [](const std::vector<std::string>& args) {
        TChildProcess tool(KELMIRA_TOOL, args);
        std::string out;
        while (auto line = tool.ReadLine(10s))
            out += *line + "\n";
        return std::make_pair(tool.Wait(10s).value_or(-1), out);
    };
    const auto [listed, windows] = run({"connector", "windows"});
    EXPECT_EQ(listed, 0);
    EXPECT_NE(windows.find("XQ \\xff Opponent - 空闲"), std::string::npos) << windows;
    // The board window lies at (10, 50) in the top-level window, its top-left piece 29 pixels in.
    const auto [calibrated, scheme]
        = run({"connector", "calibrate", "--db", db, "--name", "对手", "--title", "Opponent", "--at", "39,79"});
    // The point is given in the top-level window: 39 - 10 and 79 - 50 make 29,29 in the board
    // window, and the output has to name both.
    EXPECT_EQ(calibrated, 0);
    EXPECT_NE(scheme.find("pitch 29 (square_width 28), point 29,29 in the board window, 39,79 in the top-level"),
        std::string::npos)
        << scheme;
    const auto [read, fen] = run({"connector", "read", "--db", db, "--scheme", "对手"});
    EXPECT_EQ(read, 0);
    // The newline is the one that run adds after each line.
    EXPECT_EQ(fen, std::string(TccPosition::StartFen) + "\n");

    TChildProcess follower(
        KELMIRA_TOOL, {"connector", "read", "--db", db, "--scheme", "对手", "--follow", "30", "--interval", "50"});
    // Waiting for this line before the first move matters: a follower that looked later would take
    // the position after h2e2 as its start and not report the move.
    EXPECT_EQ(follower.ReadLine(10s), TccPosition::StartFen);
    Opponent->Send("move h2e2");
    EXPECT_EQ(follower.ReadLine(10s), "1. h2e2 炮二平五");
    Opponent->Send("move h9g7");
    EXPECT_EQ(follower.ReadLine(10s), "2. h9g7 马８进７");
    Opponent->Send("quit");
    EXPECT_EQ(follower.ReadLine(10s), "window closed");
    // The follower ends by itself, and a closed window is a normal end with exit code 0.
    EXPECT_EQ(follower.Wait(10s), 0);
}

// A web board in Chromium at a device scale: calibrated where the rook is,
// read both ways up, and followed through games whose pieces slide.
class LinkReadsABrowserBoard : public LinkUnderX, public ::testing::WithParamInterface<double> {
protected:
    // The page brings its own opponent process. The fixture's Opponent stays null in these tests,
    // so Pump gathers no lines and WaitPage is used in place of WaitLine.
    std::unique_ptr<TBrowserBoard> Page;
    void StartPage()
    {
        // Without Chromium the tests fail instead of being skipped.
        ASSERT_TRUE(TBrowserBoard::Installed()) << "Chromium is missing: scripts/install-deps.sh installs it";
        Page = std::make_unique<TBrowserBoard>(Screen, GetParam(),
            std::vector<std::string> {"--human", "both", "--animate", "250", "--log", Log}, KELMIRA_OPPONENT);
        ASSERT_NE(Page->Top, 0u) << "the page did not come up in Chromium";
    }
    bool WaitPage(const std::string& prefix) { return Page->Opponent->WaitFor(prefix, 10s).has_value(); }
    // Plays moves over there, one after another as they arrive on the page.
    void Play(const std::vector<std::string>& moves)
    {
        // Each move is confirmed by the page before the next goes out, and the Pump after it gives
        // the link time to scan. The last wait lets the final move settle.
        for (const std::string& move : moves) {
            Page->Opponent->Send("move " + move);
            ASSERT_TRUE(WaitPage("moved " + move)) << move;
            Pump(200);
        }
        Pump(300);
    }
};

TEST_P(LinkReadsABrowserBoard, CalibratesReadsBothWaysUpAndFollowsSlidingPieces)
{
    // A fatal failure inside a helper only leaves the helper; the wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // What the screen shows is the page's own pitch times the device scale, which need not be a
    // whole number, so the results are compared within 0.1 pixel.
    const double pitch = TBrowserBoard::PagePitch * GetParam();
    TConnConfig scheme;
    scheme.proj_name = "web";
    scheme.title = "XQ Opponent";
    TCalibrationReport report;
    // WindowAt wants a screen point while TopLeftPiece() counts from the page's window, so the
    // window's corner is added.
    const TWindowId board = Screen.WindowAt({Screen.WindowRect(Page->Top)->X + Page->TopLeftPiece().X,
        Screen.WindowRect(Page->Top)->Y + Page->TopLeftPiece().Y});
    ASSERT_TRUE(Calibrate(Screen, board, Page->TopLeftPiece(), scheme, report)) << report.Describe();
    std::printf("scale %.2f: %s\n", GetParam(), report.Describe().c_str());
    EXPECT_NEAR(scheme.pitch_x, pitch, 0.1);
    EXPECT_NEAR(scheme.pitch_y, pitch, 0.1);
    EXPECT_FALSE(report.BlackAtBottom);

    auto link = Link(scheme, -1, 50, TConnector::mtInput, Page->Top);
    ASSERT_TRUE(link->Synced()) << ImplausibleReason(link->CurReading());
    EXPECT_EQ(link->RefFen(), TccPosition::StartFen);
    EXPECT_EQ(link->Reversed(), 0);
    // Scale 1.25 gives the seed 125, so every scale repeats its own game.
    std::mt19937 rng(static_cast<unsigned>(GetParam() * 100));
    const TccPosition game = RandomGame(rng, 16);
    ASSERT_NO_FATAL_FAILURE(Play(::Moves(game)));
    EXPECT_EQ(Moves, ::Moves(game));
    EXPECT_EQ(link->LinkPosition().GetFen(), game.GetFen());

    // The other program turns its board and starts again: black at the bottom.
    Page->Opponent->Send("flip");
    ASSERT_TRUE(WaitPage("flipped"));
    Page->Opponent->Send("new");
    ASSERT_TRUE(WaitPage("moved new"));
    // The link has to notice the turned board and the new game by itself, with the scheme it
    // already has. The wait ends early on success, and the checks below show which part failed.
    Pump(500, [&] { return link->Synced() && link->Reversed() == 1 && link->MoveCount() == 0; });
    EXPECT_EQ(link->Reversed(), 1);
    // The first 59 characters of the start FEN are its board field: 50 for the ranks and 9
    // slashes. The rest of the FEN is not compared here.
    EXPECT_EQ(link->RefFen().substr(0, 59), std::string(TccPosition::StartFen).substr(0, 59));
    // The list still holds the first game.
    Moves.clear();
    const std::vector<std::string> opening {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7"};
    ASSERT_NO_FATAL_FAILURE(Play(opening));
    EXPECT_EQ(Moves, opening);
    // From here on the test reads the board itself, without a link that follows the page at the
    // same time.
    link->StopLink();

    // Calibrated the other way up, on red's rook at the top-left corner.
    Page->Opponent->Send("new");
    ASSERT_TRUE(WaitPage("moved new"));
    Pump(300);
    // A copy, because the scheme from the first calibration is needed again below.
    TConnConfig turned = scheme;
    ASSERT_TRUE(Calibrate(Screen, board, Page->TopLeftPiece(), turned, report)) << report.Describe();
    EXPECT_TRUE(report.BlackAtBottom);
    EXPECT_NEAR(turned.pitch_x, pitch, 0.1);
    TBoardReader reader;
    reader.SetScheme(turned);
    TReading reading;
    ASSERT_TRUE(reader.Read(Screen, board, reading));
    EXPECT_TRUE(PlausibleCounts(reading)) << ImplausibleReason(reading);
    // The same value that Reversed() gave for black at the bottom.
    EXPECT_EQ(ReadingOrientation(reading), 1);

    // Pointed between two pieces: refused, with what it saw.
    TConnConfig between = scheme;
    // Half a pitch to the right of the corner piece, on the same rank.
    const TScreenPoint gap {Page->TopLeftPiece().X + static_cast<int>(pitch / 2), Page->TopLeftPiece().Y};
    EXPECT_FALSE(Calibrate(Screen, board, gap, between, report));
    // A refused calibration has to leave the scheme it was given unchanged.
    EXPECT_EQ(between, scheme);
    EXPECT_NE(static_cast<int>(report.Fault), 0) << "a fault is told";
    std::printf("between two pieces: %s\n", report.Describe().c_str());
}

// The scale is multiplied by 100 for the name, since a dot isn't allowed there: Scale125.
INSTANTIATE_TEST_SUITE_P(DeviceScales, LinkReadsABrowserBoard, ::testing::Values(1.0, 1.25, 1.5, 2.0),
    [](const auto& info) { return "Scale" + std::to_string(static_cast<int>(info.param * 100)); });

// A window over one cell of the page: the cell is reported and the board is
// no reading until the window goes.
TEST_F(LinkUnderX, ACellCoveredOnABrowserBoardIsReported)
{
    ASSERT_TRUE(TBrowserBoard::Installed());
    TBrowserBoard page(Screen, 1.25, {"--log", Log}, KELMIRA_OPPONENT);
    ASSERT_NE(page.Top, 0u);
    const auto rect = Screen.WindowRect(page.Top);
    const TWindowId board = Screen.WindowAt({rect->X + page.TopLeftPiece().X, rect->Y + page.TopLeftPiece().Y});
    TConnConfig scheme;
    TCalibrationReport report;
    // Calibrated and read once with nothing in the way, so that the later refusal can only come
    // from the cover.
    ASSERT_TRUE(Calibrate(Screen, board, page.TopLeftPiece(), scheme, report)) << report.Describe();
    TBoardReader reader;
    reader.SetScheme(scheme);
    TReading reading;
    ASSERT_TRUE(reader.Read(Screen, board, reading));
    ASSERT_TRUE(PlausibleCounts(reading)) << ImplausibleReason(reading);

    // A small window of another program over h2, the red cannon.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // The cell's centre, rounded to a whole pixel. File h is column 7 counted from 0, and rank 2
    // is row 7 from the top, because rank 9 is row 0.
    const int cx = rect->X + static_cast<int>(std::lround(scheme.origin_x + 7 * scheme.pitch_x));
    const int cy = rect->Y + static_cast<int>(std::lround(scheme.origin_y + 7 * scheme.pitch_y));
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    // A white square of 40 pixels, centred on the cell by the offset of 20.
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), cx - 20, cy - 20, 40, 40, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    Pump(200);
    ASSERT_TRUE(reader.Read(Screen, board, reading));
    // Row 7, column 7 is cell 70. The reader has to mark it as unsure rather than take the white
    // patch for an empty point or another piece.
    EXPECT_EQ(reading.Codes[9 * 7 + 7], UnsureCode);
    EXPECT_FALSE(PlausibleCounts(reading));
    // The reason has to name the cell, so that a user can find what covers it.
    EXPECT_NE(ImplausibleReason(reading).find("h2"), std::string::npos) << ImplausibleReason(reading);
    XDestroyWindow(display, cover);
    // Closing the display also sends the requests still buffered, so the destroyed window needs no
    // XSync of its own.
    XCloseDisplay(display);
    Pump(300);
    ASSERT_TRUE(reader.Read(Screen, board, reading));
    EXPECT_TRUE(PlausibleCounts(reading)) << ImplausibleReason(reading);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before a test runs the event loop, and lasts until all of them are done.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A connection held for the whole run: an X server that sees its last
    // client go resets itself and refuses connections meanwhile.
    Display* keeper = XOpenDisplay(nullptr);
    // Ends the run here with one clear message, instead of a failure in each test.
    if (!keeper) {
        std::fprintf(stderr, "cannot open display: these tests need an X server (xvfb-run)\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    // Closed only after the last test, since each fixture opens and drops its own connection in
    // between.
    XCloseDisplay(keeper);
    return result;
}
