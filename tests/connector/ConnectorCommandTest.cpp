/*
 * Runs the connector command with arguments as from a command line, on a fake screen and a fake
 * clock, and checks its exit code and what it prints. Run() captures both output streams and
 * supplies the function the command calls to wait; while the command follows a board, that
 * function plays the scripted moves and advances the clock, so no real time passes. The read
 * command takes its scheme from the database file, so CalibrateScheme() has to come first, while
 * the initial position is shown.
 */
#include "ConnectorCommand.h"
#include "connector/Connector.h"

#include "FakeScreen.h"
#include "FakeTimers.h"
#include "TempDir.h"

#include "rules/ccPosition.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class ConnectorCommandTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Db = Dir.File("connect.bin");
    TFakeScreen Screen;
    TFakeTimers Timers;
    TFakeBoard Board {30, 40};
    TWindowId Top = 0, BoardWindow = 0;
    std::string Placement = InitialPlacement;
    std::vector<std::string> Script; // moves played while following, one per scan period
    bool CloseAfterScript = false;
    std::string Out, Err;

    void SetUp() override
    {
        // The board window lies 10 right of and 50 below the top-level window's corner. Cell 0, at
        // 30,30 in the board window, is therefore at 40,80 in the top-level window, the point the
        // tests pass with --at.
        Top = Screen.Add(0, {50, 40, Board.Width() + 20, Board.Height() + 60}, "XQ Opponent - 空闲");
        BoardWindow = Screen.Add(Top, {60, 90, Board.Width(), Board.Height()}, "");
        Show(InitialPlacement);
    }
    void Show(const std::string& placement)
    {
        Placement = placement;
        Board.Paint(Screen, BoardWindow, CodesFromPlacement(placement));
    }
    // The side is a parameter because Placement holds only the board part of the FEN, everything
    // before the first space.
    void Play(const std::string& iccs, char side)
    {
        TccPosition p;
        p.LoadFen(Placement + " " + side);
        p.MakeMove(TccPosition::IccsToMove(iccs));
        Show(p.GetFen().substr(0, p.GetFen().find(' ')));
    }
    int Run(std::vector<std::string> args)
    {
        std::ostringstream out, err;
        args.insert(args.begin(), "connector");
        // Called when the command wants to wait: ms is the longest wait and done() tells that the
        // command has seen enough. Time spent on scripted moves is not taken off ms.
        const int code = RunConnectorCommand(args, out, err, Screen, Timers, [this](int ms, const auto& done) {
            char side = 'w';
            for (const std::string& move : Script) {
                Play(move, side);
                side = side == 'w' ? 'b' : 'w';
                // One scan period and the second look a changed board takes. With less, two moves
                // could fall between two readings.
                Timers.Advance(200 + TConnector::ConfirmDelay);
                if (done())
                    return;
            }
            // The window goes only after the last scripted move has been seen, and within the
            // wait, so that the command itself has to notice.
            if (CloseAfterScript)
                Screen.Remove(Top);
            for (int waited = 0; waited < ms && !done(); waited += 100)
                Timers.Advance(100);
        });
        Out = out.str();
        Err = err.str();
        return code;
    }
    int CalibrateScheme()
    {
        return Run({"calibrate", "--db", Db, "--name", "对手", "--title", "XQ;Opponent", "--at", "40,80"});
    }
};

TEST_F(ConnectorCommandTest, WindowsAreListedWithPrintableTitles)
{
    // The bytes ff and c3 are not valid UTF-8 here and are printed as escapes, while the Chinese
    // title passes unchanged. The window added last is in front and is listed first; the board
    // window 0x101 is a child and is left out.
    Screen.Add(0, {0, 0, 300, 200}, "bad \xff\xc3 title");
    ASSERT_EQ(Run({"windows"}), 0);
    EXPECT_EQ(Out, "0x102 300x200+0+0 bad \\xff\\xc3 title\n0x100 400x480+50+40 XQ Opponent - 空闲\n");
}

TEST_F(ConnectorCommandTest, CalibrationStoresAndPrintsTheScheme)
{
    ASSERT_EQ(CalibrateScheme(), 0) << Err;
    EXPECT_NE(Out.find("scheme 对手 saved"), std::string::npos) << Out;
    EXPECT_NE(Out.find("pitch 40 (square_width 39), point 30,30 in the board window, 40,80 in the top-level window"),
        std::string::npos)
        << Out;
    // Calibrating again under the same name replaces the scheme.
    ASSERT_EQ(CalibrateScheme(), 0) << Err;
    ASSERT_EQ(Run({"read", "--db", Db, "--scheme", "对手"}), 0) << Err;
    EXPECT_EQ(Out, std::string(InitialPlacement) + " w\n");
}

TEST_F(ConnectorCommandTest, CalibrationFailuresSayWhy)
{
    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    // The black rook on i9 is missing, so there is no initial position to calibrate on. The other
    // calibrations fail on their arguments or windows. The last case relies on none of them having
    // left a database file behind.
    Show("rnbakabn1/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR");
    const std::vector<TCase> cases = {
        {{"calibrate", "--db", Db, "--name", "x", "--title", "XQ", "--at", "40,80"}, "no board found at 40,80"},
        {{"calibrate", "--db", Db, "--name", "x", "--title", "none", "--at", "40,80"}, "no shown window"},
        {{"calibrate", "--db", Db, "--name", "x", "--title", "XQ", "--at", "4000,80"}, "no window at 4000,80"},
        {{"calibrate", "--db", Db, "--name", "x", "--title", "XQ", "--at", "40,80", "--window", "0x999"},
            "no window 0x999"},
        {{"calibrate", "--db", Db, "--title", "XQ", "--at", "40,80"}, "calibrate needs"},
        {{"calibrate", "--db", Db, "--name", "x", "--title", "XQ", "--at", "40"}, "calibrate needs"},
        {{"calibrate", "--bogus", "1"}, "unknown option --bogus"},
        {{"read", "--db", Db, "--scheme", "x"}, "unable to open"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.Args), 1) << c.Message;
        EXPECT_NE(Err.find(c.Message), std::string::npos) << Err;
    }
}

TEST_F(ConnectorCommandTest, ReadingSaysWhyABoardIsNotPlausible)
{
    ASSERT_EQ(CalibrateScheme(), 0) << Err;
    // The extra pawn on a4 makes six, and a king stands in place of the advisor on f0.
    Show("rnbakabnr/9/1c5c1/p1p1p1p1p/9/P8/P1P1P1P1P/1C5C1/9/RNBAKKBNR");
    EXPECT_EQ(Run({"read", "--db", Db, "--scheme", "对手"}), 1);
    EXPECT_EQ(Out, "not plausible: 2 red kings, 6 red pawns\n");
    // The window can still be found, only its pixels cannot be read. That is a result about the
    // board and goes to Out, whereas a missing scheme or window goes to Err.
    Screen.Unreadable = true;
    EXPECT_EQ(Run({"read", "--db", Db, "--scheme", "对手"}), 1);
    EXPECT_NE(Out.find("cannot be read"), std::string::npos) << Out;
    EXPECT_EQ(Run({"read", "--db", Db, "--scheme", "无"}), 1);
    EXPECT_NE(Err.find("no scheme named 无"), std::string::npos) << Err;
    // Neither keyword is in this title. The size in the message is the least a board needs: 8 * 39
    // by 9 * 39.
    Screen.Window(Top).Text = "other";
    EXPECT_EQ(Run({"read", "--db", Db, "--scheme", "对手"}), 1);
    EXPECT_NE(
        Err.find("no shown window whose title holds <XQ;Opponent> and which is at least 312x351"), std::string::npos)
        << Err;
}

TEST_F(ConnectorCommandTest, FollowingPrintsEachMoveInBothNotations)
{
    ASSERT_EQ(CalibrateScheme(), 0) << Err;
    Script = {"h2e2", "h9g7", "e2e6"};
    ASSERT_EQ(Run({"read", "--db", Db, "--scheme", "对手", "--follow", "2"}), 0) << Err;
    // Each side counts files from its own right: h is red's second file and black's eighth, so
    // h2e2 is 炮二平五 and h9g7 is 马８进７.
    EXPECT_EQ(Out, std::string(InitialPlacement) + " w\n1. h2e2 炮二平五\n2. h9g7 马８进７\n3. e2e6 炮五进四\n");
}

TEST_F(ConnectorCommandTest, FollowingEndsWhenTheWindowCloses)
{
    ASSERT_EQ(CalibrateScheme(), 0) << Err;
    Script = {"h2e2"};
    CloseAfterScript = true;
    // Taken before the run so that the last check can show the command returned well before its 60
    // seconds were up.
    const uint32_t start = Timers.Now;
    ASSERT_EQ(Run({"read", "--db", Db, "--scheme", "对手", "--follow", "60"}), 0) << Err;
    EXPECT_EQ(Out, std::string(InitialPlacement) + " w\n1. h2e2 炮二平五\nwindow closed\n");
    EXPECT_LT(Timers.Now - start, 60000u) << "no waiting after the window went";
}

} // namespace
