#include "X11Fixture.h"

#include <X11/Xutil.h>

namespace {

TEST_F(X11Screen, TopLevelWindowsComeFrontToBack)
{
    const Window a = Test.TopLevel({10, 10, 100, 100}, "a");
    const Window b = Test.TopLevel({20, 20, 100, 100}, "b");
    const Window c = Test.TopLevel({30, 30, 100, 100}, "c");
    EXPECT_EQ(Among(Screen.TopLevelWindows(false), {a, b, c}), (std::vector<TWindowId> {c, b, a}));
    XRaiseWindow(Test.Get(), a);
    Test.Sync();
    EXPECT_EQ(Among(Screen.TopLevelWindows(true), {a, b, c}), (std::vector<TWindowId> {a, c, b}));
}

TEST_F(X11Screen, HiddenWindowsAreListedOnlyWhenAskedFor)
{
    const Window shown = Test.TopLevel({10, 10, 100, 100}, "shown");
    const Window child = Test.Child(shown, {5, 5, 20, 20});
    const Window hidden = Test.TopLevel({20, 20, 100, 100}, "hidden");
    Test.Unmap(hidden);
    EXPECT_EQ(Among(Screen.TopLevelWindows(false), {shown, child, hidden}), (std::vector<TWindowId> {hidden, shown}));
    EXPECT_EQ(Among(Screen.TopLevelWindows(true), {shown, child, hidden}), (std::vector<TWindowId> {shown}));
    Test.Map(hidden);
    EXPECT_EQ(Among(Screen.TopLevelWindows(true), {shown, child, hidden}), (std::vector<TWindowId> {hidden, shown}));
}

// A window manager puts each program's window (the one carrying WM_STATE) in
// a frame of its own; the frame is what the root holds.
TEST_F(X11Screen, TheClientInsideAFrameStandsForIt)
{
    const Window frame = Test.TopLevel({50, 50, 320, 260});
    const Window decoration = Test.Child(frame, {0, 0, 320, 20});
    const Window client = Test.Child(frame, {0, 20, 320, 240});
    Test.SetProperty(client, "WM_STATE", "WM_STATE", std::string(8, '\0'));
    Test.SetTitle(client, "managed");
    const Window board = Test.Child(client, {10, 10, 100, 100});

    const auto all = Screen.TopLevelWindows(false);
    EXPECT_EQ(Among(all, {frame, decoration, client, board}), (std::vector<TWindowId> {client}));
    EXPECT_EQ(
        Among(Screen.TopLevelWindows(true), {frame, decoration, client, board}), (std::vector<TWindowId> {client}));
    for (Window window : {frame, decoration, client, board}) {
        SCOPED_TRACE(window);
        EXPECT_EQ(Screen.TopLevelOf(window), client);
    }
    EXPECT_EQ(Screen.WindowText(client), "managed");
}

TEST_F(X11Screen, TopLevelOfWalksUpToTheRootsChild)
{
    const Window top = Test.TopLevel({10, 10, 300, 200}, "top");
    const Window panel = Test.Child(top, {10, 10, 200, 100});
    const Window button = Test.Child(panel, {5, 5, 50, 20});
    EXPECT_EQ(Screen.TopLevelOf(top), top);
    EXPECT_EQ(Screen.TopLevelOf(panel), top);
    EXPECT_EQ(Screen.TopLevelOf(button), top);
    EXPECT_EQ(Screen.TopLevelOf(Test.Root()), 0u);
    EXPECT_EQ(Screen.TopLevelOf(0), 0u);
}

TEST_F(X11Screen, TitlesAreTheBytesTheWindowCarries)
{
    struct TCase {
        const char* NetWmName; // nullptr: not set
        const char* WmName;
        std::string Expected;
    };
    const TCase cases[] = {
        {"对局 - 空闲", "fallback", "对局 - 空闲"},
        {nullptr, "Plain title", "Plain title"},
        {"", "empty _NET_WM_NAME", "empty _NET_WM_NAME"},
        {nullptr, "\xB6\xD4\xBE\xD6 GBK", "\xB6\xD4\xBE\xD6 GBK"},
        {"\xFF\xFE not UTF-8", "other", "\xFF\xFE not UTF-8"},
        {nullptr, nullptr, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        const Window window = Test.TopLevel({10, 10, 50, 50});
        if (c.NetWmName)
            Test.SetTitle(window, c.NetWmName);
        if (c.WmName)
            Test.SetProperty(window, "WM_NAME", "STRING", c.WmName);
        EXPECT_EQ(Screen.WindowText(window), c.Expected);
    }
}

TEST_F(X11Screen, ChildButtonsHaveTheirOwnTitles)
{
    const Window top = Test.TopLevel({10, 10, 300, 200}, "对局 - 空闲");
    const Window start = Test.Child(top, {10, 150, 60, 24});
    const Window join = Test.Child(top, {80, 150, 60, 24});
    Test.SetTitle(start, "开始");
    Test.SetProperty(join, "WM_NAME", "UTF8_STRING", "加入");
    EXPECT_EQ(Screen.WindowText(start), "开始");
    EXPECT_EQ(Screen.WindowText(join), "加入");
    EXPECT_EQ(Screen.WindowText(top), "对局 - 空闲");
}

// Siblings come front to back like the top-level windows.
TEST_F(X11Screen, DescendantsComeParentFirstDepthFirst)
{
    const Window top = Test.TopLevel({10, 10, 300, 200}, "top");
    const Window board = Test.Child(top, {0, 0, 100, 100});
    const Window panel = Test.Child(top, {110, 0, 150, 100});
    const Window start = Test.Child(panel, {5, 5, 60, 24});
    const Window join = Test.Child(panel, {5, 40, 60, 24});
    const Window label = Test.Child(start, {2, 2, 20, 10});
    EXPECT_EQ(Screen.Descendants(top), (std::vector<TWindowId> {panel, join, start, label, board}));
    EXPECT_EQ(Screen.Descendants(panel), (std::vector<TWindowId> {join, start, label}));
    EXPECT_TRUE(Screen.Descendants(board).empty());
}

TEST_F(X11Screen, WindowRectIsTheInsideInScreenCoordinates)
{
    const Window top = Test.TopLevel({100, 120, 300, 200}, "top");
    const Window board = Test.Child(top, {20, 30, 96, 80}, 3);
    const Window piece = Test.Child(board, {8, 9, 10, 11});
    EXPECT_EQ(Screen.WindowRect(top), (TScreenRect {100, 120, 300, 200}));
    EXPECT_EQ(Screen.WindowRect(board), (TScreenRect {123, 153, 96, 80})) << "inside the 3-pixel border";
    EXPECT_EQ(Screen.WindowRect(piece), (TScreenRect {131, 162, 10, 11}));
    XMoveWindow(Test.Get(), top, 200, 10);
    Test.Sync();
    EXPECT_EQ(Screen.WindowRect(piece), (TScreenRect {231, 52, 10, 11}));
}

TEST_F(X11Screen, WindowAtGivesTheDeepestWindow)
{
    const Window top = Test.TopLevel({100, 120, 300, 200}, "top");
    const Window board = Test.Child(top, {20, 30, 96, 80});
    const Window piece = Test.Child(board, {10, 10, 20, 20});
    const Window hidden = Test.Child(board, {50, 10, 20, 20});
    Test.Unmap(hidden);
    const Window over = Test.TopLevel({350, 300, 100, 100}, "over");
    struct TCase {
        TScreenPoint Point;
        TWindowId Expected;
    };
    const TCase cases[] = {
        {{100, 120}, top},
        {{119, 150}, top},
        {{120, 150}, board},
        {{130, 160}, piece},
        {{149, 179}, piece},
        {{150, 180}, board},
        {{175, 165}, board}, // over the hidden child
        {{399, 299}, top},
        {{350, 300}, over},
        {{399, 319}, over},
        {{449, 399}, over},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Point.X << "," << c.Point.Y);
        EXPECT_EQ(Screen.WindowAt(c.Point), c.Expected);
    }
}

TEST_F(X11Screen, WindowAtBareRootOrOffScreenIsNone)
{
    Test.TopLevel({0, 0, 50, 50}, "corner");
    // Nothing of ours is there, but another program's window could be.
    const TWindowId bare = Screen.WindowAt({1279, 1023});
    EXPECT_TRUE(bare == 0 || Screen.TopLevelOf(bare) != 0);
    EXPECT_EQ(Screen.WindowAt({-5, 10}), 0u);
    EXPECT_EQ(Screen.WindowAt({5000, 10}), 0u);
}

TEST_F(X11Screen, ActivePopupIsTheFrontmostShownTransientWindow)
{
    const Window top = Test.TopLevel({10, 10, 300, 200}, "top");
    const Window other = Test.TopLevel({400, 10, 300, 200}, "other");
    const Window first = Test.TopLevel({50, 50, 100, 80}, "first");
    const Window second = Test.TopLevel({60, 60, 100, 80}, "second");
    const Window foreign = Test.TopLevel({450, 50, 100, 80}, "foreign");
    XSetTransientForHint(Test.Get(), first, top);
    XSetTransientForHint(Test.Get(), second, top);
    XSetTransientForHint(Test.Get(), foreign, other);
    Test.Sync();

    EXPECT_EQ(Screen.ActivePopup(top), second);
    EXPECT_EQ(Screen.ActivePopup(other), foreign);
    XRaiseWindow(Test.Get(), first);
    Test.Sync();
    EXPECT_EQ(Screen.ActivePopup(top), first);
    Test.Unmap(first);
    EXPECT_EQ(Screen.ActivePopup(top), second);
    Test.Unmap(second);
    EXPECT_EQ(Screen.ActivePopup(top), top);
    EXPECT_EQ(Screen.ActivePopup(second), second);
}

TEST_F(X11Screen, CloseWindowAsksOnlyWindowsThatTakeTheRequest)
{
    const Window deaf = Test.TopLevel({10, 10, 100, 100}, "deaf");
    const Window polite = Test.TopLevel({200, 10, 100, 100}, "polite");
    Test.SetProtocols(deaf, {"_NET_WM_PING"});
    Test.SetProtocols(polite, {"_NET_WM_PING", "WM_DELETE_WINDOW"});
    // Messages from one connection arrive in order: what comes first tells
    // whether the first window was asked.
    Screen.CloseWindow(deaf);
    Screen.CloseWindow(polite);
    const auto message = Test.WaitEvent([](const XEvent& event) { return event.type == ClientMessage; });
    ASSERT_TRUE(message);
    EXPECT_EQ(message->xclient.window, polite);
    EXPECT_EQ(message->xclient.message_type, Test.Intern("WM_PROTOCOLS"));
    EXPECT_EQ(static_cast<Atom>(message->xclient.data.l[0]), Test.Intern("WM_DELETE_WINDOW"));
    EXPECT_TRUE(Screen.WindowExists(deaf));
    EXPECT_TRUE(Screen.WindowExists(polite)) << "asked, not destroyed";
}

TEST_F(X11Screen, VanishedWindowGivesEmptyAnswers)
{
    const Window top = Test.TopLevel({10, 10, 300, 200}, "gone soon");
    const Window board = Test.Child(top, {10, 10, 100, 100});
    Test.SetProtocols(top, {"_NET_WM_PING", "WM_DELETE_WINDOW"});
    EXPECT_TRUE(Screen.WindowExists(board));
    XDestroyWindow(Test.Get(), top);
    Test.Sync();

    for (Window window : {top, board}) {
        SCOPED_TRACE(window);
        TPixelImage image;
        EXPECT_FALSE(Screen.WindowExists(window));
        EXPECT_EQ(Screen.WindowText(window), "");
        EXPECT_EQ(Screen.WindowRect(window), std::nullopt);
        EXPECT_EQ(Screen.TopLevelOf(window), 0u);
        EXPECT_TRUE(Screen.Descendants(window).empty());
        EXPECT_FALSE(Screen.ReadRect(window, {0, 0, 10, 10}, image));
        EXPECT_FALSE(Screen.SendButton(window, {5, 5}, true, false, 0));
        EXPECT_FALSE(Screen.SendButton(window, {5, 5}, true, true, 300));
        EXPECT_EQ(Screen.ActivePopup(window), window);
        Screen.CloseWindow(window);
    }
    EXPECT_TRUE(Screen.WindowEnabled(top)) << "X has no disabled windows";
    // The connection goes on working.
    const Window next = Test.TopLevel({10, 10, 50, 50}, "next");
    EXPECT_EQ(Screen.WindowText(next), "next");
}

int CountErrors(Display*, XErrorEvent*);
int OtherErrors = 0;
int CountErrors(Display*, XErrorEvent*)
{
    ++OtherErrors;
    return 0;
}

TEST(X11ScreenErrors, OtherConnectionsErrorsReachTheHandlerThatWasThere)
{
    TTestDisplay test;
    const XErrorHandler before = XSetErrorHandler(CountErrors);
    OtherErrors = 0;
    {
        TX11Screen screen;
        ASSERT_TRUE(screen.IsOpen());
        TX11Screen second;
        const Window gone = XCreateSimpleWindow(test.Get(), test.Root(), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(test.Get(), gone);
        test.Sync();
        TPixelImage image;
        EXPECT_FALSE(screen.ReadRect(gone, {0, 0, 5, 5}, image));
        EXPECT_FALSE(second.WindowRect(gone));
        EXPECT_EQ(OtherErrors, 0) << "the screens' own errors stay theirs";
        XMapWindow(test.Get(), gone);
        test.Sync();
        EXPECT_EQ(OtherErrors, 1);
    }
    EXPECT_EQ(XSetErrorHandler(before), CountErrors) << "put back once the last screen is gone";
}

TEST(X11ScreenErrors, NoDisplayMeansNothingAndNoCrash)
{
    TX11Screen screen(":4093");
    ASSERT_FALSE(screen.IsOpen());
    EXPECT_EQ(screen.DisplayName(), ":4093");
    TPixelImage image;
    EXPECT_TRUE(screen.TopLevelWindows(false).empty());
    EXPECT_EQ(screen.WindowAt({1, 1}), 0u);
    EXPECT_FALSE(screen.ReadRect(1, {0, 0, 1, 1}, image));
    EXPECT_FALSE(screen.SendButton(1, {0, 0}, true, true, 10));
    EXPECT_EQ(screen.PointerPosition(), std::nullopt);
    screen.MovePointer({1, 1});
    screen.InjectButton(true);
}

} // namespace
