#pragma once

#include "connector/Screen.h"

#include <memory>
#include <string>

// The platform interface on an X server, through Xlib, on a connection of the
// object's own.
//
// Windows: the top-level windows are the root's children, front to back; under
// a window manager each frame stands for the client inside it (the window that
// carries WM_STATE), so callers only ever see the programs' own windows.
// Descendants lists siblings front to back as well.
//
// Pixels are read with MIT-SHM into one shared segment that grows to the
// largest rectangle asked for, and with plain GetImage where the server cannot
// share memory with us (a remote display). 24- and 32-bit TrueColor visuals are
// read; others fail.
//
// X errors never end the program: while an object lives, an error handler
// takes every error of its connection, and the call that caused it returns
// false, none or 0. Errors of other connections go to the handler that was
// there before, which comes back when the last object goes. A connection that
// breaks (the server ends) still ends the process, as Xlib does.
//
// Not thread-safe: one thread uses an object at a time.
class TX11Screen final : public IScreen {
public:
    // Opens a connection to the display of that name (DISPLAY when empty).
    // The object is usable when IsOpen() says so; otherwise every call returns
    // nothing and does nothing. Without sharedMemory pixels are always read
    // with plain GetImage.
    explicit TX11Screen(const std::string& displayName = {}, bool sharedMemory = true);
    ~TX11Screen() override;
    TX11Screen(const TX11Screen&) = delete;
    TX11Screen& operator=(const TX11Screen&) = delete;

    bool IsOpen() const;
    // The display's name as Xlib resolves it (for "cannot open display ...").
    const std::string& DisplayName() const { return m_DisplayName; }
    // Whether pixels travel through shared memory (not with a server that
    // cannot attach our segment, as on another machine, nor without MIT-SHM),
    // and whether real input can be injected (XTest).
    bool SharedMemoryReads() const;
    bool CanInject() const;

    std::vector<TWindowId> TopLevelWindows(bool visibleOnly) override;
    std::string WindowText(TWindowId window) override;
    std::optional<TScreenRect> WindowRect(TWindowId window) override;
    TWindowId WindowAt(TScreenPoint screen) override;
    TWindowId TopLevelOf(TWindowId window) override;
    std::vector<TWindowId> Descendants(TWindowId window) override;
    bool WindowExists(TWindowId window) override;
    // X has no disabled windows: always true.
    bool WindowEnabled(TWindowId window) override;
    // The frontmost shown top-level window whose WM_TRANSIENT_FOR is top.
    TWindowId ActivePopup(TWindowId top) override;
    // Sends WM_DELETE_WINDOW when the window takes it; otherwise does nothing
    // (the program is never killed).
    void CloseWindow(TWindowId window) override;

    bool ReadRect(TWindowId window, TScreenRect rect, TPixelImage& image) override;

    // The event goes to the window with send_event set. With sync, the call
    // waits for the server to have delivered it and then for the top-level
    // window's program to answer a _NET_WM_PING, which it does only after the
    // events before it; a program that does not take _NET_WM_PING is taken to
    // have the event once the server has delivered it.
    bool SendButton(TWindowId window, TScreenPoint point, bool press, bool sync, int timeoutMs) override;
    std::optional<TScreenPoint> PointerPosition() override;
    // Moves the pointer (through XTest when the server has it, so it looks
    // like real motion) and returns once the server has done it.
    void MovePointer(TScreenPoint screen) override;
    // Through XTest; does nothing on a server without it.
    void InjectButton(bool press) override;

private:
    struct TState;

    std::string m_DisplayName;
    std::unique_ptr<TState> m_State;
};
