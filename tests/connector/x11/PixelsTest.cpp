#include <gtest/gtest.h>

#include "TestDisplay.h"
#include "connector/x11/X11Screen.h"

#include <X11/Xutil.h>

namespace {

// Reads through shared memory (true) and through plain GetImage (false).
class X11Pixels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Screen.IsOpen());
        Visual* visual = DefaultVisual(Test.Get(), DefaultScreen(Test.Get()));
        ASSERT_EQ(visual->red_mask, 0xFF0000u) << "the pattern is drawn for a 24-bit TrueColor screen";
        ASSERT_EQ(visual->blue_mask, 0xFFu);
        Top = Test.TopLevel({200, 150, 400, 300}, "board window");
        Board = Test.Child(Top, {40, 30, kBoardWidth, kBoardHeight}, 2);
        Test.Draw(Board, kBoardWidth, kBoardHeight, PatternColour);
    }

    // Compares the image with the pattern from (x0, y0) of the board; the
    // first mismatch only, so one broken row does not flood the log.
    static testing::AssertionResult Shows(const TPixelImage& image, TScreenRect rect, int x0, int y0)
    {
        if (image.Width != rect.Width || image.Height != rect.Height
            || image.Pixels.size() != static_cast<size_t>(rect.Width) * rect.Height)
            return testing::AssertionFailure()
                << "image of " << image.Width << "x" << image.Height << " (" << image.Pixels.size() << " pixels)";
        for (int y = 0; y < rect.Height; ++y)
            for (int x = 0; x < rect.Width; ++x)
                if (image.At(x, y) != PatternColour(x0 + x, y0 + y))
                    return testing::AssertionFailure()
                        << std::hex << "pixel " << std::dec << x << "," << y << std::hex << " is " << image.At(x, y)
                        << ", drawn " << PatternColour(x0 + x, y0 + y);
        return testing::AssertionSuccess();
    }

    static constexpr int kBoardWidth = 240;
    static constexpr int kBoardHeight = 200;
    TTestDisplay Test;
    TX11Screen Screen {std::string(), GetParam()};
    Window Top = 0;
    Window Board = 0;
};

TEST_P(X11Pixels, ReadsExactlyWhatWasDrawn)
{
    // One image for all reads, growing and shrinking.
    const TScreenRect rects[] = {
        {0, 0, kBoardWidth, kBoardHeight},
        {13, 7, 50, 40},
        {0, 0, 1, 1},
        {kBoardWidth - 1, kBoardHeight - 1, 1, 1},
        {100, 0, 3, kBoardHeight},
        {0, 0, kBoardWidth, kBoardHeight},
    };
    TPixelImage image;
    for (const TScreenRect& rect : rects) {
        SCOPED_TRACE(testing::Message() << rect.X << "," << rect.Y << " " << rect.Width << "x" << rect.Height);
        ASSERT_TRUE(Screen.ReadRect(Board, rect, image));
        EXPECT_TRUE(Shows(image, rect, rect.X, rect.Y));
    }
    EXPECT_EQ(Screen.SharedMemoryReads(), GetParam()) << "both ways of reading are tried";
}

TEST_P(X11Pixels, ParentReadsItsChildsPixels)
{
    // The board's inside starts at (42, 32) of the top-level window, past its border.
    TPixelImage image;
    ASSERT_TRUE(Screen.ReadRect(Top, {42 + 5, 32 + 6, 30, 20}, image));
    EXPECT_TRUE(Shows(image, {0, 0, 30, 20}, 5, 6));
    ASSERT_TRUE(Screen.ReadRect(Top, {0, 0, 2, 1}, image));
    EXPECT_EQ(image.At(0, 0), 0x808080u) << "the top-level window's own background";
}

TEST_P(X11Pixels, RectanglesOutsideTheWindowOrScreenAreRefused)
{
    // 80 x 24 pixels of it on the screen.
    const ::Screen* screen = DefaultScreenOfDisplay(Test.Get());
    const Window edge = Test.TopLevel({WidthOfScreen(screen) - 80, HeightOfScreen(screen) - 24, 200, 100}, "corner");
    struct TCase {
        Window Target;
        TScreenRect Rect;
        bool Readable;
    };
    const TCase cases[] = {
        {Board, {-1, 0, 10, 10}, false},
        {Board, {0, -1, 10, 10}, false},
        {Board, {kBoardWidth - 9, 0, 10, 10}, false},
        {Board, {0, kBoardHeight - 9, 10, 10}, false},
        {Board, {0, 0, 0, 10}, false},
        {Board, {0, 0, 10, -1}, false},
        {Board, {0, 0, kBoardWidth + 1, 1}, false},
        {edge, {0, 0, 80, 24}, true},
        {edge, {0, 0, 81, 24}, false},
        {edge, {70, 10, 20, 10}, false},
        {edge, {120, 50, 10, 10}, false},
    };
    TPixelImage image;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rect.X << "," << c.Rect.Y << " " << c.Rect.Width << "x" << c.Rect.Height);
        EXPECT_EQ(Screen.ReadRect(c.Target, c.Rect, image), c.Readable);
    }
    // Still reading after all those.
    ASSERT_TRUE(Screen.ReadRect(Board, {0, 0, 20, 20}, image));
    EXPECT_TRUE(Shows(image, {0, 0, 20, 20}, 0, 0));
}

TEST_P(X11Pixels, HiddenWindowIsNotRead)
{
    TPixelImage image;
    Test.Unmap(Top);
    EXPECT_FALSE(Screen.ReadRect(Board, {0, 0, 10, 10}, image)) << "its parent is hidden";
    EXPECT_FALSE(Screen.ReadRect(Top, {0, 0, 10, 10}, image));
}

TEST_P(X11Pixels, CoveredPartReadsWhatIsOnTheScreenThere)
{
    // Another window over the board from its column 120 on.
    const Window cover = Test.TopLevel({200 + 42 + 120, 150, 300, 400}, "cover");
    Test.Draw(cover, 10, 10, [](int, int) { return 0x123456u; });
    TPixelImage image;
    ASSERT_TRUE(Screen.ReadRect(Board, {0, 0, kBoardWidth, kBoardHeight}, image));
    TPixelImage left;
    ASSERT_TRUE(Screen.ReadRect(Board, {0, 0, 120, kBoardHeight}, left));
    EXPECT_TRUE(Shows(left, {0, 0, 120, kBoardHeight}, 0, 0)) << "what is in sight is the board's";
    for (int y = 0; y < kBoardHeight; ++y)
        for (int x = 120; x < kBoardWidth; ++x)
            ASSERT_EQ(image.At(x, y), 0u) << "covered pixel " << x << "," << y << " (black without compositing)";
}

INSTANTIATE_TEST_SUITE_P(Ways, X11Pixels, testing::Values(true, false),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Shared" : "Plain"; });

} // namespace
