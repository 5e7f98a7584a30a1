/*
 * Tests how the link follows a board in another program's window and plays moves on it, with a
 * fake screen and clock in place of real ones. A test paints a position, advances the clock past a
 * scan and its second look, and compares the events the link reported with those expected. The
 * fixture calibrates the scheme on the initial position before it creates the link. Later tests
 * cover click points and styles, the move delay, arena mode and window search; the last ones cover
 * the scheme tester and the reasons given for an implausible reading.
 */
#include "connector/Connector.h"

#include "FakeScreen.h"
#include "FakeTimers.h"

#include "rules/ccSquares.h"

#include <gtest/gtest.h>

namespace {

// Turns a square name into the engine's index on a board 16 wide, where file a is column 3 and
// rank 9 is row 3. For h2: 16 * (12 - 2) + 3 + 7 = 170. This is not the 0 to 89 cell index of a
// reading, where h2 is 70.
int Sq(const char* name)
{
    return 16 * (12 - (name[1] - '0')) + 3 + (name[0] - 'a');
}

// The other program: a top-level window with a board window and two buttons.
class ConnectorTest : public ::testing::Test {
protected:
    TFakeScreen Screen;
    TFakeTimers Timers;
    TFakeBoard Board {30, 40};
    TWindowId Top = 0, BoardWindow = 0, Start = 0, Join = 0;
    TConnConfig Scheme;
    // Declared after the screen, the timers and the scheme it is built from, so it is destroyed
    // before them.
    std::unique_ptr<TConnector> Link;
    // The callbacks write here in the order they come, so a test checks the sequence as well as
    // the content.
    std::vector<std::string> Events;
    std::string Placement = InitialPlacement;
    bool Turned = false;

    void SetUp() override
    {
        Top = Screen.Add(0, {100, 50, Board.Width() + 120, Board.Height() + 60}, "对局 - 空闲");
        BoardWindow = Screen.Add(Top, {110, 100, Board.Width(), Board.Height()}, "");
        Start = Screen.Add(Top, {110 + Board.Width() + 10, 100, 60, 24}, "开始");
        Join = Screen.Add(Top, {110 + Board.Width() + 10, 130, 60, 24}, "加入");
        Show(InitialPlacement);
        // Reads the pixels painted just above, so Show() with the initial position must come
        // first. The point is the centre of cell 0 in the board window.
        Calibrate(Screen, BoardWindow, {Board.Origin, Board.Origin}, Scheme);
        Scheme.proj_name = "测试";
        Link = std::make_unique<TConnector>(Screen, Timers);
        Link->SetConfig(&Scheme);
        Link->OnSyncChanged = [this](bool synced) { Events.push_back(synced ? "sync" : "lost"); };
        Link->OnMove = [this](TConnector*, int from, int to, int side) {
            // The last number is the side that moved, 1 for red and 0 for black.
            Events.push_back("move " + TccPosition::MoveToIccs(from * 256 + to) + " " + std::to_string(side));
        };
        Link->OnDisconnect = [this](TConnector*) { Events.push_back("disconnect"); };
    }
    void Show(const std::string& placement)
    {
        Placement = placement;
        Board.Paint(Screen, BoardWindow, CodesFromPlacement(placement, Turned));
    }
    // Plays a move on the other board.
    void Play(const char* iccs)
    {
        // Red is always set to move, even for a black move such as h9g7. Only the placement is
        // kept from the result, so the side makes no difference to what is painted.
        TccPosition p;
        p.LoadFen(Placement + " w");
        const int move = TccPosition::IccsToMove(iccs);
        p.MakeMove(move);
        Show(p.GetFen().substr(0, p.GetFen().find(' ')));
    }
    // One scan period, and the second look a changed board takes.
    void Scan() { Timers.Advance(static_cast<uint32_t>(Link->ScanInterval() + TConnector::ConfirmDelay)); }
    // Empties the log as it returns it, so each check sees only what came since the last one.
    std::vector<std::string> TakeEvents() { return std::exchange(Events, {}); }
};

TEST_F(ConnectorTest, StartingTakesTheShownPositionAsReference)
{
    // No time is advanced here: StartLink takes the first reading itself. -1 means that the side
    // is not given.
    ASSERT_TRUE(Link->StartLink(Top, -1));
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"sync"});
    EXPECT_TRUE(Link->Synced());
    EXPECT_EQ(Link->RefFen(), std::string(InitialPlacement) + " w");
    EXPECT_EQ(Link->Reversed(), 0);
    EXPECT_EQ(Link->BoardWindow(), BoardWindow);
    EXPECT_EQ(Link->StartButton(), Start);
    EXPECT_EQ(Link->JoinButton(), Join);
    EXPECT_TRUE(Link->ScanTimerActive());
    EXPECT_EQ(Link->LinkPosition().GetFen(), TccPosition::StartFen);
}

TEST_F(ConnectorTest, MovesSeenAreReportedAndKept)
{
    Link->StartLink(Top, -1);
    TakeEvents();
    Play("h2e2");
    Scan();
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"move h2e2 1"});
    Scan();
    EXPECT_TRUE(TakeEvents().empty()) << "an unchanged board reports nothing";
    Play("h9g7");
    Scan();
    Play("e2e6"); // a capture
    Scan();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string> {"move h9g7 0", "move e2e6 1"}));
    EXPECT_EQ(Link->MoveCount(), 3);
    EXPECT_EQ(Link->LinkPosition().LastIndex(), 3);
    // The game kept move by move and the position read from the screen must agree.
    EXPECT_EQ(Link->LinkPosition().GetFen(), Link->CurFen());
    EXPECT_EQ(Link->CurFen().back(), 'b');
}

TEST_F(ConnectorTest, ImplausibleAndHalfDrawnReadingsChangeNothing)
{
    Link->StartLink(Top, -1);
    TakeEvents();
    // PrevReading is the last reading accepted, CurReading the last one taken. The rejected boards
    // below may change the second but never the first.
    const TReading before = Link->PrevReading();
    // two red kings
    Show("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBKKABNR");
    Scan();
    // six red pawns
    Show("rnbakabnr/9/1c5c1/p1p1p1p1p/9/P8/P1P1P1P1P/1C5C1/9/RNBAKABNR");
    Scan();
    // a piece lifted and not yet put down (one cell differs)
    Show("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C7/9/RNBAKABNR");
    Scan();
    // a blemish on a piece: its picture still tells the kind, as its exact signature does not
    Show(InitialPlacement);
    // Cell 70 is row 7, column 7, with its centre at 30 + 7 * 40 = 310 both ways. The 2 by 2 patch
    // just off the centre is enough to change the exact signature.
    Screen.Fill(BoardWindow, {Board.Origin + 7 * 40 - 3, Board.Origin + 7 * 40 - 3, 2, 2}, 0x00123456);
    Scan();
    EXPECT_EQ(Link->CurReading().Codes[70], 6) << "the cannon on h2";
    EXPECT_NE(Link->ScanSignatures()[70], static_cast<uint32_t>(Scheme.rc));
    // a cell covered by something that is no piece and no empty cell: not clear, so no reading
    Screen.Fill(BoardWindow, {Board.Origin + 7 * 40 - 15, Board.Origin + 7 * 40 - 15, 30, 30}, 0x00123456);
    Scan();
    EXPECT_EQ(Link->CurReading().Codes[70], UnsureCode);
    EXPECT_EQ(ImplausibleReason(Link->CurReading()), "1 cell not clear (h2)");
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(Link->PrevReading().SameCodes(before));
    EXPECT_EQ(Link->MoveCount(), 0);
    // the move completes
    Show(InitialPlacement);
    // Nothing rejected above has replaced the accepted reading, so the move is still found against
    // the initial position.
    Play("h2e2");
    Scan();
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"move h2e2 1"});
}

TEST_F(ConnectorTest, APieceSeenOnTheWayIsNotAMove)
{
    Link->StartLink(Top, -1);
    TakeEvents();
    // The cannon slides from h2 over h4 to h7; one look catches it exactly on h4.
    Show("rnbakabnr/9/1c5c1/p1p1p1p1p/9/7C1/P1P1P1P1P/1C7/9/RNBAKABNR");
    // Only the scan period, without the second look, so the link has seen the cannon on h4 but not
    // yet confirmed it.
    Timers.Advance(static_cast<uint32_t>(Link->ScanInterval()));
    Show("rnbakabnr/9/1c5C1/p1p1p1p1p/9/9/P1P1P1P1P/1C7/9/RNBAKABNR");
    Timers.Advance(TConnector::ConfirmDelay);
    EXPECT_TRUE(TakeEvents().empty()) << "the second look saw something else";
    // The second look differed from the first, so it needs confirming in its turn. The third look
    // agrees with it, and the move is reported from h2, where the cannon stood in the accepted
    // reading.
    Timers.Advance(TConnector::ConfirmDelay);
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"move h2h7 1"});
}

TEST_F(ConnectorTest, ABoardShowingBlackAtTheBottomIsTurned)
{
    Turned = true;
    // Red's cannon has left h2 and black's half is untouched, so it must be black's turn.
    Show("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR");
    Link->StartLink(Top, -1);
    EXPECT_EQ(Link->Reversed(), 1);
    EXPECT_EQ(Link->RefFen().back(), 'b') << "black's half as at the start";
    // On the turned board the red king is painted at cell 89 - 85 = 4; the link turns the reading
    // before it is used.
    EXPECT_EQ(Link->CurReading().Codes[85], 1) << "the red king in standard orientation";
    TakeEvents();
    Play("h7e7");
    Scan();
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"move h7e7 0"});
}

TEST_F(ConnectorTest, SideNotGivenAndBlackAtTheBottomMeansBlackToMove)
{
    Turned = true;
    // Both sides have moved a cannon, so neither half is as at the start and the orientation has
    // to decide.
    Show("rnbakabnr/9/1c2c4/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR");
    Link->StartLink(Top, -1);
    EXPECT_EQ(Link->RefFen().back(), 'b');
    Link->StopLink();
    Turned = false;
    Show("rnbakabnr/9/1c2c4/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR");
    // Side 1 makes it black's turn here, while OnMove reports 1 for a move by red. The two
    // numberings must not be mixed up.
    Link->StartLink(Top, 1);
    EXPECT_EQ(Link->RefFen().back(), 'b') << "the side given wins over the orientation";
}

// The position does not show whose turn it is, so red is only a guess. When a black piece moves
// first, the link takes the new board as its reference with red to move, and the next move is
// reported as usual.
TEST_F(ConnectorTest, AWrongSideGuessIsMendedByTheFirstMove)
{
    Show("rnbakabnr/9/1c2c4/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR");
    Link->StartLink(Top, -1); // guessed: red to move
    EXPECT_EQ(Link->RefFen().back(), 'w');
    TakeEvents();
    TccPosition p;
    p.LoadFen(Placement + " b");
    p.MakeMove(TccPosition::IccsToMove("h9g7"));
    Show(p.GetFen().substr(0, p.GetFen().find(' ')));
    Scan();
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"sync"}) << "a new reference, no move";
    EXPECT_EQ(Link->MoveCount(), 0);
    EXPECT_EQ(Link->RefFen(), Link->CurFen());
    EXPECT_EQ(Link->RefFen().back(), 'w');
    Play("e2e6");
    Scan();
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"move e2e6 1"});
}

TEST_F(ConnectorTest, OwnMoveAndReplyBetweenTwoScans)
{
    Link->StartLink(Top, 0);
    TakeEvents();
    // The link remembers the move it sent. That lets it explain a board that is two moves on: its
    // own move goes into the game without an event, and only the reply is reported.
    Link->SendMove(Sq("h2"), Sq("e2"));
    EXPECT_TRUE(Link->OwnMovePending());
    Play("h2e2");
    Play("h9g7");
    Scan();
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"move h9g7 0"});
    EXPECT_EQ(Link->MoveCount(), 2);
    EXPECT_FALSE(Link->OwnMovePending());
    const TccPosition& game = Link->LinkPosition();
    ASSERT_EQ(game.LastIndex(), 2);
    EXPECT_EQ(game.m_MoveList[1].IccsText, "h2e2");
    EXPECT_EQ(game.m_MoveList[2].IccsText, "h9g7");
}

TEST_F(ConnectorTest, TwoUnforeseenMovesBetweenScansAreIgnored)
{
    Link->StartLink(Top, 0);
    TakeEvents();
    Link->SendMove(Sq("h2"), Sq("e2"));
    // With b2e2 played, the board is not the expected one plus a reply, and it is two moves from
    // the last reading, so no single move explains it.
    Play("b2e2"); // not the move sent
    Play("h9g7");
    Scan();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(Link->MoveCount(), 0);
}

TEST_F(ConnectorTest, TheInitialPositionAgainStartsANewReference)
{
    Link->StartLink(Top, -1);
    Play("h2e2");
    Scan();
    TakeEvents();
    // Cell by cell this could pass for the cannon going back from e2 to h2. The initial position
    // counts as a new game instead, so the old sync is lost and the move list starts empty.
    Show(InitialPlacement);
    Scan();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string> {"lost", "sync"}));
    EXPECT_EQ(Link->MoveCount(), 0);
    EXPECT_EQ(Link->LinkPosition().LastIndex(), 0);
}

TEST_F(ConnectorTest, TurningTheBoardWhileLinkedTakesANewReference)
{
    Link->StartLink(Top, 0);
    Play("h2e2");
    Scan();
    TakeEvents();
    Turned = true;
    Show(Placement);
    Scan();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string> {"lost", "sync"}));
    EXPECT_EQ(Link->Reversed(), 1);
    // The side given to StartLink no longer holds once the board has been turned.
    EXPECT_EQ(Link->SideAtStart(), -1);
    EXPECT_EQ(Link->RefFen().back(), 'b');
}

TEST_F(ConnectorTest, AVanishedWindowEndsTheLink)
{
    Link->StartLink(Top, -1);
    TakeEvents();
    Screen.Remove(Top);
    Scan();
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"disconnect"});
    EXPECT_FALSE(Link->Linked());
    EXPECT_FALSE(Link->ScanTimerActive());
    // Long enough for many scan periods: a timer still running would report the disconnect again.
    Timers.Advance(5000);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ConnectorTest, AnUnreadableScanIsSkipped)
{
    Link->StartLink(Top, -1);
    TakeEvents();
    Screen.Unreadable = true;
    Play("h2e2");
    Scan();
    EXPECT_TRUE(TakeEvents().empty());
    // A failed reading must not stop the scans, or the move made meanwhile would not be found once
    // the window can be read again.
    EXPECT_TRUE(Link->ScanTimerActive());
    Screen.Unreadable = false;
    Scan();
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"move h2e2 1"});
}

TEST_F(ConnectorTest, ASchemePointOutsideTheWindowReadsNothing)
{
    // Without a window at the scheme's point there is no board to read, so StartLink itself ends
    // in a disconnect.
    Scheme.formx = -500; // no window there
    Link->SetConfig(&Scheme);
    Link->StartLink(Top, -1);
    EXPECT_EQ(TakeEvents(), std::vector<std::string> {"disconnect"});
    // The board window starts 10 pixels into the top-level window, so this is cell 0 again. The
    // window is now found and the link stays up, but with no readable cells it does not sync.
    Scheme.formx = Board.Origin + 10;
    Scheme.x = Board.Width() - 20; // inside the board window, the cells outside
    Link->SetConfig(&Scheme);
    Link->StartLink(Top, -1);
    Scan();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(Link->Linked());
    EXPECT_FALSE(Link->Synced());
}

TEST_F(ConnectorTest, TheScanPeriodFollowsTheSetting)
{
    Link->StartLink(Top, -1);
    Link->SetScanInterval(50);
    const int reads = Screen.Reads;
    Timers.Advance(1000);
    // 1000 / 50 = 20. An unchanged board takes no second look, so each period costs one read.
    EXPECT_EQ(Screen.Reads - reads, 20);
}

TEST_F(ConnectorTest, SettingNoSchemeOnlyClearsTheName)
{
    Link->SetConfig(nullptr);
    EXPECT_EQ(Link->GetConfigName(), "");
    EXPECT_EQ(Link->Config().square_width, Scheme.square_width);
}

TEST_F(ConnectorTest, ClickPointsOfAMoveInBothOrientations)
{
    struct TCase {
        bool Turned;
        int First, Second;
        bool Grid; // the scheme has its grid in real numbers
    };
    // a0 is cell 81 and a1 is cell 72 on an upright board. A turned board counts from the other
    // end: 89 - 81 = 8 and 89 - 72 = 17.
    for (const TCase c : {TCase {false, 81, 72, true}, TCase {true, 8, 17, true}, TCase {false, 81, 72, false},
             TCase {true, 8, 17, false}}) {
        SCOPED_TRACE(c.Grid ? "grid" : "no grid");
        Turned = c.Turned;
        TConnConfig scheme = Scheme;
        // A pitch of zero means the scheme has no grid, so the click points fall back to steps of
        // square_width.
        if (!c.Grid) // as an older copy made it
            scheme.pitch_x = scheme.pitch_y = 0, scheme.pictures.clear();
        Link->SetConfig(&scheme);
        Show(InitialPlacement);
        Link->StartLink(Top, -1);
        Screen.Clicks.clear();
        Link->SendMove(Sq("a0"), Sq("a1"));
        const TScreenPoint p = Link->ClickPoints()[static_cast<size_t>(c.First)];
        const TScreenPoint q = Link->ClickPoints()[static_cast<size_t>(c.Second)];
        const std::vector<TFakeScreen::TClick> expected = {{BoardWindow, p, true, true}, {BoardWindow, p, false, true},
            {BoardWindow, q, true, true}, {BoardWindow, q, false, true}};
        EXPECT_EQ(Screen.Clicks, expected) << c.Turned;
        // Upright, a1 is in row 8, so its centre is at 30 + 8 * 40 = 350. Steps of square_width
        // come to 8 * 39 = 312 instead of 320, 8 pixels short of the centre.
        if (c.Grid) { // the cells' centres
            EXPECT_EQ(p.X, Board.Origin + (c.First % 9) * Board.Pitch);
            EXPECT_EQ(q.Y, Board.Origin + (c.Second / 9) * Board.Pitch);
        } else { // one pixel nearer cell 0 a step
            EXPECT_EQ(p.X, Scheme.x + (c.First % 9) * Scheme.square_width);
            EXPECT_EQ(q.Y, Scheme.y + (c.Second / 9) * Scheme.square_width);
        }
        // The next case starts a link with its own orientation and scheme.
        Link->StopLink();
    }
}

TEST_F(ConnectorTest, ClickStyles)
{
    Link->StartLink(Top, -1);
    // Sent events stop at the first one the other program does not take.
    Screen.Clicks.clear();
    // The first event is taken and the second is not. The second is still recorded, which makes
    // two clicks, and the pair on the target square is never sent.
    Screen.SyncAnswers = 1;
    Link->SendMove(Sq("h2"), Sq("e2"));
    EXPECT_EQ(Screen.Clicks.size(), 2u);
    // Posted events never wait.
    Screen.Clicks.clear();
    // SyncAnswers is still 1, yet all four events go out, because posting does not look at an
    // answer.
    Link->SetMoveType(TConnector::mtPosted);
    Link->SendMove(Sq("h2"), Sq("e2"));
    ASSERT_EQ(Screen.Clicks.size(), 4u);
    for (const auto& click : Screen.Clicks)
        EXPECT_FALSE(click.Sync);
    // Real input at the screen points, then the pointer goes back.
    Screen.Clicks.clear();
    Link->SetMoveType(TConnector::mtInput);
    const TScreenPoint before = Screen.Pointer;
    Link->SendMove(Sq("h2"), Sq("e2"));
    EXPECT_TRUE(Screen.Clicks.empty());
    // Real input works in screen coordinates, so the board window's corner at 110,100 is added.
    // Cells 70 and 67 are h2 and e2.
    const TScreenPoint p {110 + Link->ClickPoints()[70].X, 100 + Link->ClickPoints()[70].Y};
    const TScreenPoint q {110 + Link->ClickPoints()[67].X, 100 + Link->ClickPoints()[67].Y};
    using I = TFakeScreen::TInput;
    const std::vector<I> expected = {
        {I::Move, p}, {I::Press, p}, {I::Release, p}, {I::Move, q}, {I::Press, q}, {I::Release, q}, {I::Move, before}};
    EXPECT_EQ(Screen.Inputs, expected);
    EXPECT_EQ(Screen.Pointer, before);
}

TEST_F(ConnectorTest, PredictedReadingOfACaptureAndOfAQuietMove)
{
    Show("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR");
    Link->StartLink(Top, 0);
    // The cannon on h7 is the screen that the capture jumps over. One black knight is left of two,
    // 31 pieces remain, and cell 7, which is h9, now holds code 6, the red cannon.
    Link->SendMove(Sq("h2"), Sq("h9")); // cannon takes knight
    const TReading& predicted = Link->PredictedReading();
    EXPECT_EQ(predicted.Total, 31);
    EXPECT_EQ(predicted.Counts[11], 1);
    EXPECT_EQ(predicted.Codes[7], 6);
    EXPECT_EQ(predicted.Codes[70], 0);
    // The prediction is worked out from the last accepted reading, not from the earlier
    // prediction, so all 32 pieces are back.
    Link->SendMove(Sq("h2"), Sq("e2"));
    EXPECT_EQ(Link->PredictedReading().Total, 32);
    EXPECT_EQ(Link->PredictedReading().Counts, Link->PrevReading().Counts);
}

TEST_F(ConnectorTest, TheMoveDelayCountsFromTheLastChange)
{
    Link->StartLink(Top, 1);
    Link->SetMoveDelay(2000);
    Play("h2e2"); // opponent (red) moves
    Scan();
    const uint32_t change = Timers.Now;
    Timers.Advance(300);
    Screen.Clicks.clear();
    Link->SendMove(Sq("h9"), Sq("g7"));
    EXPECT_TRUE(Screen.Clicks.empty());
    EXPECT_TRUE(Link->DelayTimerActive());
    // The link checks every 520 ms whether the delay is over. After three ticks 300 + 1560 = 1860
    // ms have passed since the change, still short of 2000; the fourth makes it 2380.
    for (int tick = 1; tick <= 3; ++tick) {
        Timers.Advance(520);
        EXPECT_TRUE(Screen.Clicks.empty()) << tick;
    }
    Timers.Advance(520);
    EXPECT_EQ(Screen.Clicks.size(), 4u);
    EXPECT_EQ(Timers.Now - change, 300u + 2080u);
    EXPECT_FALSE(Link->DelayTimerActive());
    // An answer after the delay has passed is clicked at once.
    Screen.Clicks.clear();
    // More than 2000 ms have gone by since the last change on the board, so there is nothing left
    // to wait for.
    Link->SendMove(Sq("h9"), Sq("g7"));
    EXPECT_EQ(Screen.Clicks.size(), 4u);
}

TEST_F(ConnectorTest, AChangeOnTheOtherBoardDropsThePendingMove)
{
    Link->StartLink(Top, 1);
    Link->SetMoveDelay(1000);
    Link->SendMove(Sq("h9"), Sq("g7"));
    EXPECT_TRUE(Link->DelayTimerActive());
    Screen.Clicks.clear();
    // The waiting move was chosen for a position that is no longer on the board, so it must not be
    // clicked, however long the clock runs on.
    Play("h2e2");
    Scan();
    EXPECT_FALSE(Link->DelayTimerActive());
    Timers.Advance(3000);
    EXPECT_TRUE(Screen.Clicks.empty());
}

TEST_F(ConnectorTest, ArenaModePressesJoinWhenIdleAtMostOnceASecond)
{
    // About 70 scans fit into the 3500 ms below, so the three presses come from the limit of one a
    // second and not from the scan period.
    Link->SetYtAuto(true);
    Link->SetScanInterval(50);
    Link->StartLink(Top, -1);
    Screen.Clicks.clear();
    Timers.Advance(3500);
    int presses = 0;
    for (const auto& click : Screen.Clicks) {
        EXPECT_EQ(click.Window, Join);
        EXPECT_EQ(click.Point, (TScreenPoint {30, 12}));
        // A press and a release are recorded as separate clicks; adding the flag counts the
        // presses alone.
        presses += click.Press;
    }
    EXPECT_EQ(presses, 3);
}

TEST_F(ConnectorTest, ArenaModeButtonRules)
{
    enum TPressed { None, JoinPressed, StartPressed };
    struct TCase {
        std::string Title;
        bool JoinEnabled;
        TPressed Expected;
    };
    const std::vector<TCase> cases = {
        {"对局 - 空闲", true, JoinPressed},
        {"对局 - 对局", true, None}, // join there but not idle: nothing
        {"对局 - 等候", false, None}, // waiting for the other player
        {"对局 - 对局", false, StartPressed},
    };
    for (const auto& c : cases) {
        Screen.Window(Top).Text = c.Title;
        Screen.Window(Join).Enabled = c.JoinEnabled;
        Link->StartLink(Top, -1);
        Screen.Clicks.clear();
        // Called directly, with no time advanced, so that each case shows the outcome of a single
        // decision.
        Link->AutoJoin();
        if (c.Expected == None) {
            EXPECT_TRUE(Screen.Clicks.empty()) << c.Title;
        } else {
            ASSERT_EQ(Screen.Clicks.size(), 2u) << c.Title;
            EXPECT_EQ(Screen.Clicks[0].Window, c.Expected == JoinPressed ? Join : Start) << c.Title;
            // Pressing start gives up the current reference, while pressing join keeps it.
            EXPECT_EQ(Link->Synced(), c.Expected == JoinPressed) << c.Title;
        }
        Link->StopLink();
    }
    // A dialog of the other program is closed first.
    const TWindowId dialog = Screen.Add(0, {300, 300, 200, 100}, "提示");
    // This marks the dialog as belonging to Top; a window that merely lies in front would not
    // count.
    Screen.Window(dialog).TransientFor = Top;
    Link->StartLink(Top, -1);
    Link->AutoJoin();
    EXPECT_EQ(Screen.Closed, std::vector<TWindowId> {dialog});
}

} // namespace

namespace {

TEST_F(ConnectorTest, TheSchemesWindowIsFoundByKeywordAndSize)
{
    // One matching keyword is enough. The empty piece between the semicolons has to be dropped,
    // because an empty string is found in every title.
    Scheme.title = "没有;;空闲";
    EXPECT_EQ(FindSchemeWindow(Screen, Scheme), Top);
    // A window in front with the keyword but too small for the board is passed over.
    Screen.Add(0, {0, 0, 8 * Scheme.square_width - 1, 900}, "小 - 空闲");
    EXPECT_EQ(FindSchemeWindow(Screen, Scheme), Top);
    // One large enough in front wins.
    const TWindowId front = Screen.Add(0, {0, 0, 8 * Scheme.square_width, 9 * Scheme.square_width}, "前 空闲");
    EXPECT_EQ(FindSchemeWindow(Screen, Scheme), front);
    // Unless it is hidden.
    Screen.Window(front).Visible = false;
    EXPECT_EQ(FindSchemeWindow(Screen, Scheme), Top);
    // Keywords are compared byte for byte.
    Scheme.title = "xq opponent";
    Screen.Window(Top).Text = "XQ Opponent";
    EXPECT_EQ(FindSchemeWindow(Screen, Scheme), 0u);
    // A title that is not UTF-8 is only bytes.
    Screen.Window(Top).Text = "\xff\xfe xq opponent \xc3";
    EXPECT_EQ(FindSchemeWindow(Screen, Scheme), Top);
}

// The tester shows a person what the scheme reads, so unlike the link it neither turns the board
// to the standard orientation nor holds back an implausible position.
TEST_F(ConnectorTest, TheSchemeTestShowsTheRawCodes)
{
    TSchemeTester tester(Screen, Timers);
    std::vector<std::array<int, 90>> shown;
    int ended = 0;
    tester.OnCodes = [&](const std::array<int, 90>& codes) { shown.push_back(codes); };
    tester.OnEnded = [&] { ++ended; };
    Scheme.title = "空闲";
    // Two red kings and a turned board: shown as read, cell by cell.
    Turned = true;
    Show("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBKKABNR");
    ASSERT_TRUE(tester.Start(Scheme));
    Timers.Advance(250);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.back(), CodesFromPlacement(Placement, true));
    Screen.Remove(Top);
    // Once the window is gone the tester reports the end a single time, having shown an empty
    // board so that no old position stays on display.
    Timers.Advance(100);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(shown.back(), (std::array<int, 90> {}));
    EXPECT_FALSE(tester.Running());
    Scheme.title = "nowhere";
    EXPECT_FALSE(tester.Start(Scheme));
}

// Only the counts that break a rule are named, kings first. Count() has to run again after the
// codes are changed, because the reasons come from the totals it makes.
TEST(Recognition, ReasonsForAnImplausibleReading)
{
    TReading r;
    r.Codes[85] = 1;
    r.Codes[84] = 1;
    for (int i = 0; i < 6; ++i)
        r.Codes[static_cast<size_t>(54 + i)] = 7;
    r.Count();
    EXPECT_EQ(ImplausibleReason(r), "2 red kings, 0 black kings, 6 red pawns");
    // Taking away one king and one pawn and adding the black king on cell 4 cures all three
    // complaints. An empty reason means that the reading is plausible.
    r.Codes[84] = 0;
    r.Codes[54] = 0;
    r.Codes[4] = 8;
    r.Count();
    EXPECT_EQ(ImplausibleReason(r), "");
}

} // namespace
