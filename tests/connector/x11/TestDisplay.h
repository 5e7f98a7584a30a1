#pragma once

#include "connector/Screen.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>

// The test's own connection to the X server: it makes windows the way another
// program would and watches what arrives at them. Closing it (at the end of
// each test) destroys every window it made.
class TTestDisplay {
public:
    TTestDisplay();
    ~TTestDisplay();
    TTestDisplay(const TTestDisplay&) = delete;
    TTestDisplay& operator=(const TTestDisplay&) = delete;

    Display* Get() const { return m_Display; }
    Window Root() const;
    Atom Intern(const char* name) const;
    // Waits until the server has handled every request of this connection.
    void Sync() const;

    // A shown top-level window (a child of the root) with a grey background.
    Window TopLevel(TScreenRect rect, const std::string& title = {});
    // A shown child window.
    Window Child(Window parent, TScreenRect rect, unsigned borderWidth = 0, uint32_t background = 0x808080);
    void Map(Window window) const;
    void Unmap(Window window) const;

    void SetProperty(Window window, const char* name, const char* type, const std::string& bytes) const;
    // _NET_WM_NAME as UTF8_STRING.
    void SetTitle(Window window, const std::string& utf8) const;
    void SetProtocols(Window window, std::initializer_list<const char*> names) const;
    void SelectButtons(Window window) const;

    // Pattern(x, y) into every pixel of a w x h area at the window's origin.
    void Draw(Window window, int width, int height, const std::function<uint32_t(int, int)>& pattern) const;

    // The first event that satisfies match, skipping others; none when none
    // comes within a few seconds.
    std::optional<XEvent> WaitEvent(const std::function<bool(const XEvent&)>& match) const;
    // The next event already at the server for this connection (after a
    // round trip), none when there is none.
    std::optional<XEvent> PendingEvent() const;

private:
    Display* m_Display = nullptr;
};

// A colour for every pixel, different from its neighbours in every channel.
uint32_t PatternColour(int x, int y);

// Another program that answers _NET_WM_PING from a thread of its own, as a
// toolkit's event loop does: a top-level window taking the protocol, with a
// board child that takes button events. ButtonEvents() counts the button
// events the program has handled; each is handled before any later ping is
// answered. The answer goes to the root with answerMask as its event mask.
class TPingAnswerer {
public:
    explicit TPingAnswerer(long answerMask);
    ~TPingAnswerer();
    TPingAnswerer(const TPingAnswerer&) = delete;
    TPingAnswerer& operator=(const TPingAnswerer&) = delete;

    Window Top() const { return m_Top; }
    Window Board() const { return m_Board; }
    int ButtonEvents() const { return m_ButtonEvents; }
    int PingsAnswered() const { return m_Pings; }

private:
    void Run();

    Display* m_Display = nullptr;
    long m_AnswerMask = 0;
    Window m_Top = 0;
    Window m_Board = 0;
    std::atomic<int> m_ButtonEvents {0};
    std::atomic<int> m_Pings {0};
    std::atomic<bool> m_Stop {false};
    std::thread m_Thread;
};
