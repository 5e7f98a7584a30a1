/*
 * Runs the view on a fake screen with hand-driven timers: a scheme calibrated on the start
 * position must read a different, turned position after one interval, and once the window is
 * removed the next interval must end the run.
 */
#include "ui/SchemeTestView.h"

#include "FakeScreen.h"
#include "FakeTimers.h"

#include <gtest/gtest.h>

namespace {

TEST(SchemeTestView, TheMiniBoardShowsTheReadingUntilTheWindowGoes)
{
    TFakeScreen screen;
    TFakeTimers timers;
    TFakeBoard board {20, 30};
    const TWindowId top = screen.Add(0, {0, 0, board.Width() + 20, board.Height() + 50}, "XQ - 空闲");
    const TWindowId window = screen.Add(top, {10, 40, board.Width(), board.Height()}, "");
    board.Paint(screen, window, CodesFromPlacement(InitialPlacement));
    TConnConfig scheme;
    scheme.title = "XQ";
    ASSERT_TRUE(Calibrate(screen, window, {20, 20}, scheme));

    TSchemeTestView view(screen, timers);
    int ended = 0;
    view.OnEnded = [&] { ++ended; };
    EXPECT_EQ(view.size(), QSize(180, 198));
    // What is on the other board, as it is: here a turned board with a move made.
    const std::string placement = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR";
    board.Paint(screen, window, CodesFromPlacement(placement, true));
    ASSERT_TRUE(view.Start(scheme));
    EXPECT_TRUE(view.Running());
    timers.Advance(TSchemeTester::Interval);
    EXPECT_EQ(view.Board()->Codes, CodesFromPlacement(placement, true));
    // The next tick must find the window gone, report the end exactly once and reset every cell to
    // zero, so that no stale position stays on show.
    screen.Remove(top);
    timers.Advance(TSchemeTester::Interval);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(view.Running());
    EXPECT_EQ(view.Board()->Codes, (std::array<int, 90> {}));
    EXPECT_FALSE(view.Start(scheme)) << "no window any more";
}

} // namespace
