#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the connector needs from the windowing system: the other program's
// windows, their pixels, and input into them. The X11 implementation lives in
// X11Screen; tests use a scripted in-memory screen.

using TWindowId = uint64_t; // 0: no window

struct TScreenPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TScreenPoint&) const = default;
};

struct TScreenRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TScreenRect&) const = default;
};

// Pixels of a rectangle, row by row from the top, each 0x00RRGGBB (the top
// byte always 0). The buffer is reused from one read to the next.
struct TPixelImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + x]; }
};

class IScreen {
public:
    virtual ~IScreen() = default;

    // Windows. Top-level windows are the programs' own windows (under a
    // reparenting window manager, the client inside each frame).

    // The top-level windows from front to back; with visibleOnly, only those
    // shown on the screen.
    virtual std::vector<TWindowId> TopLevelWindows(bool visibleOnly) = 0;
    // The window's text (title or caption) as the bytes it carries, normally
    // UTF-8; empty when it has none or is gone.
    virtual std::string WindowText(TWindowId window) = 0;
    // The window's area on the screen (the origin of its own coordinates and
    // its size); none when the window is gone.
    virtual std::optional<TScreenRect> WindowRect(TWindowId window) = 0;
    // The deepest window under a screen point, 0 when none.
    virtual TWindowId WindowAt(TScreenPoint screen) = 0;
    // The top-level window that holds window (window itself when it is one),
    // 0 when none.
    virtual TWindowId TopLevelOf(TWindowId window) = 0;
    // All descendants of window, depth first, each parent before its children.
    virtual std::vector<TWindowId> Descendants(TWindowId window) = 0;
    // True while the window exists (and can be read).
    virtual bool WindowExists(TWindowId window) = 0;
    // False when the window exists but takes no input; true otherwise.
    virtual bool WindowEnabled(TWindowId window) = 0;
    // A dialog the top-level window's program shows over it (a window
    // transient for it that is shown), else top itself.
    virtual TWindowId ActivePopup(TWindowId top) = 0;
    // Asks the window's program to close the window, without waiting.
    virtual void CloseWindow(TWindowId window) = 0;

    // Pixels

    // Copies rect, in window's own coordinates, into image. False when it
    // cannot be read: the window is gone or not shown, or the rectangle is not
    // inside the window and the screen. Covered parts read as whatever the
    // system gives (black under X11 without compositing).
    virtual bool ReadRect(TWindowId window, TScreenRect rect, TPixelImage& image) = 0;

    // Input

    // A left-button press or release at point (window coordinates), delivered
    // to window as an event. Without sync it is queued and the call returns at
    // once (true when it could be queued). With sync the call waits until the
    // window's program has taken it, at most timeoutMs: false on failure or
    // time-out.
    virtual bool SendButton(TWindowId window, TScreenPoint point, bool press, bool sync, int timeoutMs) = 0;
    // The pointer's screen position; none when it cannot be read.
    virtual std::optional<TScreenPoint> PointerPosition() = 0;
    // Moves the real pointer to a screen point.
    virtual void MovePointer(TScreenPoint screen) = 0;
    // Real left-button input at the pointer, as if from the mouse.
    virtual void InjectButton(bool press) = 0;
};

// A timer of the event loop: calls its handler every interval while started.
class IIntervalTimer {
public:
    virtual ~IIntervalTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    virtual int Interval() const = 0;
};

// Time and timers as the connector sees them.
class ITimerService {
public:
    virtual ~ITimerService() = default;
    // Milliseconds since some fixed moment; wraps around like a 32-bit tick count.
    virtual uint32_t TickCount() = 0;
    virtual std::unique_ptr<IIntervalTimer> CreateTimer(std::function<void()> onTick) = 0;
};
