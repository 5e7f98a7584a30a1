#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // Some tests drive a second program's connection from a thread of its own.
    XInitThreads();
    ::testing::InitGoogleTest(&argc, argv);
    // A connection held for the whole run: an X server that sees its last
    // client go resets itself, and refuses connections while it does.
    Display* keeper = XOpenDisplay(nullptr);
    if (!keeper) {
        std::fprintf(
            stderr, "cannot open display %s: these tests need an X server (xvfb-run)\n", XDisplayName(nullptr));
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    XCloseDisplay(keeper);
    return result;
}
