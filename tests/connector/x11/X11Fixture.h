#pragma once

// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "TestDisplay.h"
#include "connector/x11/X11Screen.h"

#include <algorithm>
#include <vector>

// A screen on the display the tests run under, beside the test's own
// connection that makes the windows.
class X11Screen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Screen.IsOpen()) << "cannot open display " << Screen.DisplayName(); }

    // The windows of list that are among ours, in the list's order (the
    // server may hold windows of other programs).
    static std::vector<TWindowId> Among(const std::vector<TWindowId>& list, const std::vector<Window>& ours)
    {
        std::vector<TWindowId> kept;
        std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
            [&](TWindowId window) { return std::find(ours.begin(), ours.end(), window) != ours.end(); });
        return kept;
    }

    TTestDisplay Test;
    TX11Screen Screen;
};
