/*
 * Tests button input on a real X server from the receiving program's side. Screen sends or injects
 * the button, and Test or a small ping-answering program receives the events. Sent events carry
 * the send_event flag and can wait for a _NET_WM_PING answer, while injected ones go to whatever
 * lies under the pointer and look like the user's own.
 */
#include "X11Fixture.h"

namespace {

class X11Input : public X11Screen {
protected:
    void SetUp() override
    {
        X11Screen::SetUp();
        Top = Test.TopLevel({300, 200, 400, 300}, "input");
        // With a border of one pixel the board's inside starts at 300 + 40 + 1 = 341 and 200 + 30
        // + 1 = 231, which the root coordinates in the tests rely on.
        Board = Test.Child(Top, {40, 30, 200, 180}, 1);
        Test.SelectButtons(Board);
    }

    // Other kinds of events do not count; an empty result means no button event came, so tests
    // assert on it before reading the fields.
    std::optional<XButtonEvent> NextButton() const
    {
        const auto event = Test.WaitEvent(
            [](const XEvent& event) { return event.type == ButtonPress || event.type == ButtonRelease; });
        if (!event)
            return std::nullopt;
        return event->xbutton;
    }

    Window Top = 0;
    Window Board = 0;
};

TEST_F(X11Input, SentButtonArrivesMarkedAsSent)
{
    // The board's inside is at (341, 231) on the screen.
    struct TCase {
        bool Press;
        TScreenPoint Point;
        int Type;
        unsigned State;
    };
    // X reports the state from just before the event, so a press carries no button mask and a
    // release carries Button1Mask. The last two points are opposite corners of the 200 by 180
    // board.
    const TCase cases[] = {
        {true, {10, 12}, ButtonPress, 0},
        {false, {10, 12}, ButtonRelease, Button1Mask},
        {true, {199, 0}, ButtonPress, 0},
        {false, {0, 179}, ButtonRelease, Button1Mask},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Press ? "press " : "release ") << c.Point.X << "," << c.Point.Y);
        ASSERT_TRUE(Screen.SendButton(Board, c.Point, c.Press, false, 0));
        const auto button = NextButton();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->type, c.Type);
        EXPECT_TRUE(button->send_event);
        EXPECT_EQ(button->window, Board);
        EXPECT_EQ(button->subwindow, 0u);
        EXPECT_EQ(button->button, 1u);
        EXPECT_EQ(button->state, c.State);
        EXPECT_EQ(button->x, c.Point.X);
        EXPECT_EQ(button->y, c.Point.Y);
        EXPECT_EQ(button->x_root, 341 + c.Point.X);
        EXPECT_EQ(button->y_root, 231 + c.Point.Y);
        EXPECT_TRUE(button->same_screen);
    }
}

TEST_F(X11Input, ButtonForAWindowThatTakesNoneReachesItsParent)
{
    const Window square = Test.Child(Board, {20, 20, 30, 30});
    // Nothing selects buttons on the square, so X hands the event to the nearest ancestor that
    // does, the board, with its fields unchanged: x stays 3 and is not shifted by the square's
    // offset of 20.
    ASSERT_TRUE(Screen.SendButton(square, {3, 4}, true, false, 0));
    const auto button = NextButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->send_event);
    EXPECT_EQ(button->window, square) << "the event is passed on as it was sent";
    EXPECT_EQ(button->x, 3);
}

TEST_F(X11Input, SyncSendReturnsOnceTheProgramHasTakenTheEvent)
{
    // Programs answer with either mask: the window manager's conventions ask
    // for the substructure, Qt sends to the root's structure.
    const long answerMasks[]
        = {SubstructureNotifyMask | SubstructureRedirectMask, StructureNotifyMask | SubstructureRedirectMask};
    for (long answerMask : answerMasks) {
        SCOPED_TRACE(answerMask);
        TPingAnswerer program(answerMask);
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            // Odd rounds press and even ones release, so the button alternates as in real clicks.
            ASSERT_TRUE(Screen.SendButton(program.Board(), {10, 10}, round % 2 == 1, true, 5000));
            // No waiting here: the answer came after the event was handled.
            EXPECT_EQ(program.ButtonEvents(), round);
            EXPECT_EQ(program.PingsAnswered(), round);
        }
    }
}

TEST_F(X11Input, SyncSendFailsWhenTheProgramNeverAnswers)
{
    // The window claims to support the ping but nothing here replies, so the wait has to run out.
    Test.SetProtocols(Top, {"WM_DELETE_WINDOW", "_NET_WM_PING"});
    EXPECT_FALSE(Screen.SendButton(Board, {10, 10}, true, true, 300));
    const auto button = NextButton();
    ASSERT_TRUE(button) << "the event itself was delivered";
    EXPECT_EQ(button->type, ButtonPress);
    const auto ping = Test.WaitEvent([](const XEvent& event) { return event.type == ClientMessage; });
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->xclient.window, Top);
    EXPECT_EQ(static_cast<Atom>(ping->xclient.data.l[0]), Test.Intern("_NET_WM_PING"));
    EXPECT_EQ(static_cast<Window>(ping->xclient.data.l[2]), Top);
}

TEST_F(X11Input, SyncSendToAProgramWithoutPingNeedsOnlyTheServer)
{
    Test.SetProtocols(Top, {"WM_DELETE_WINDOW"});
    // With no ping on offer there is no answer to wait for, so success says nothing about the
    // program having handled the event.
    EXPECT_TRUE(Screen.SendButton(Board, {10, 10}, true, true, 300));
    // Already at this connection: the server delivered it before answering.
    const auto event = Test.PendingEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, ButtonPress);
    EXPECT_EQ(event->xbutton.window, Board);
}

TEST_F(X11Input, InjectedButtonIsRealInputAtThePointer)
{
    if (!Screen.CanInject())
        GTEST_SKIP() << "the server has no XTest";
    const TScreenPoint target {341 + 25, 231 + 17};
    Screen.MovePointer(target);
    EXPECT_EQ(Screen.PointerPosition(), target);
    // The release must follow the press, or the button would still be down in the server when the
    // pointer moves away.
    for (bool press : {true, false}) {
        SCOPED_TRACE(press ? "press" : "release");
        Screen.InjectButton(press);
        const auto button = NextButton();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->type, press ? ButtonPress : ButtonRelease);
        EXPECT_FALSE(button->send_event);
        EXPECT_EQ(button->window, Board);
        EXPECT_EQ(button->x, 25);
        EXPECT_EQ(button->y, 17);
        EXPECT_EQ(button->button, 1u);
    }
    Screen.MovePointer({5, 6});
    EXPECT_EQ(Screen.PointerPosition(), (TScreenPoint {5, 6}));
}

} // namespace
