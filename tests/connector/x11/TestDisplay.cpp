#include "TestDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdexcept>
#include <vector>

namespace {

// Waits for the connection to have something to read, at most timeoutMs.
void AwaitInput(Display* display, int timeoutMs)
{
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, timeoutMs);
}

} // namespace

TTestDisplay::TTestDisplay()
    : m_Display(XOpenDisplay(nullptr))
{
    if (!m_Display)
        throw std::runtime_error("cannot open the display: the tests need an X server (run them under xvfb-run)");
}

TTestDisplay::~TTestDisplay()
{
    XCloseDisplay(m_Display);
}

Window TTestDisplay::Root() const
{
    return DefaultRootWindow(m_Display);
}

Atom TTestDisplay::Intern(const char* name) const
{
    return XInternAtom(m_Display, name, False);
}

void TTestDisplay::Sync() const
{
    XSync(m_Display, False);
}

Window TTestDisplay::TopLevel(TScreenRect rect, const std::string& title)
{
    const Window window = Child(Root(), rect);
    if (!title.empty())
        SetTitle(window, title);
    return window;
}

Window TTestDisplay::Child(Window parent, TScreenRect rect, unsigned borderWidth, uint32_t background)
{
    const Window window = XCreateSimpleWindow(
        m_Display, parent, rect.X, rect.Y, rect.Width, rect.Height, borderWidth, 0x000000, background);
    Map(window);
    return window;
}

void TTestDisplay::Map(Window window) const
{
    XMapWindow(m_Display, window);
    Sync();
}

void TTestDisplay::Unmap(Window window) const
{
    XUnmapWindow(m_Display, window);
    Sync();
}

void TTestDisplay::SetProperty(Window window, const char* name, const char* type, const std::string& bytes) const
{
    XChangeProperty(m_Display, window, Intern(name), Intern(type), 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    Sync();
}

void TTestDisplay::SetTitle(Window window, const std::string& utf8) const
{
    SetProperty(window, "_NET_WM_NAME", "UTF8_STRING", utf8);
}

void TTestDisplay::SetProtocols(Window window, std::initializer_list<const char*> names) const
{
    std::vector<Atom> atoms;
    for (const char* name : names)
        atoms.push_back(Intern(name));
    XSetWMProtocols(m_Display, window, atoms.data(), static_cast<int>(atoms.size()));
    Sync();
}

void TTestDisplay::SelectButtons(Window window) const
{
    XSelectInput(m_Display, window, ButtonPressMask | ButtonReleaseMask);
    Sync();
}

void TTestDisplay::Draw(Window window, int width, int height, const std::function<uint32_t(int, int)>& pattern) const
{
    const int screen = DefaultScreen(m_Display);
    XImage* image = XCreateImage(m_Display, DefaultVisual(m_Display, screen), DefaultDepth(m_Display, screen), ZPixmap,
        0, nullptr, width, height, 32, 0);
    std::vector<char> data(static_cast<size_t>(image->bytes_per_line) * height);
    image->data = data.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            XPutPixel(image, x, y, pattern(x, y));
    XPutImage(m_Display, window, DefaultGC(m_Display, screen), image, 0, 0, 0, 0, width, height);
    Sync();
    image->data = nullptr;
    XDestroyImage(image);
}

std::optional<XEvent> TTestDisplay::WaitEvent(const std::function<bool(const XEvent&)>& match) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(m_Display)) {
            XEvent event;
            XNextEvent(m_Display, &event);
            if (match(event))
                return event;
        }
        AwaitInput(m_Display, 50);
    }
    return std::nullopt;
}

std::optional<XEvent> TTestDisplay::PendingEvent() const
{
    Sync();
    if (!XPending(m_Display))
        return std::nullopt;
    XEvent event;
    XNextEvent(m_Display, &event);
    return event;
}

uint32_t PatternColour(int x, int y)
{
    uint32_t mixed = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y + 0x51) * 0x85EBCA77u;
    mixed ^= mixed >> 15;
    mixed *= 0x2C1B3C6Du;
    mixed ^= mixed >> 12;
    return mixed & 0xFFFFFF;
}

TPingAnswerer::TPingAnswerer(long answerMask)
    : m_Display(XOpenDisplay(nullptr))
    , m_AnswerMask(answerMask)
{
    if (!m_Display)
        throw std::runtime_error("cannot open the display");
    const Window root = DefaultRootWindow(m_Display);
    m_Top = XCreateSimpleWindow(m_Display, root, 600, 100, 200, 150, 0, 0, 0x404040);
    m_Board = XCreateSimpleWindow(m_Display, m_Top, 10, 10, 100, 100, 0, 0, 0x606060);
    Atom ping = XInternAtom(m_Display, "_NET_WM_PING", False);
    XSetWMProtocols(m_Display, m_Top, &ping, 1);
    XSelectInput(m_Display, m_Board, ButtonPressMask | ButtonReleaseMask);
    XMapWindow(m_Display, m_Board);
    XMapWindow(m_Display, m_Top);
    XSync(m_Display, False);
    m_Thread = std::thread([this] { Run(); });
}

TPingAnswerer::~TPingAnswerer()
{
    m_Stop = true;
    m_Thread.join();
    XCloseDisplay(m_Display);
}

void TPingAnswerer::Run()
{
    const Window root = DefaultRootWindow(m_Display);
    const Atom protocols = XInternAtom(m_Display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(m_Display, "_NET_WM_PING", False);
    while (!m_Stop) {
        while (XPending(m_Display)) {
            XEvent event;
            XNextEvent(m_Display, &event);
            if (event.type == ButtonPress || event.type == ButtonRelease) {
                ++m_ButtonEvents;
            } else if (event.type == ClientMessage && event.xclient.message_type == protocols
                && static_cast<Atom>(event.xclient.data.l[0]) == ping) {
                // The answer as toolkits give it: the same message, to the root.
                event.xclient.window = root;
                XSendEvent(m_Display, root, False, m_AnswerMask, &event);
                XFlush(m_Display);
                ++m_Pings;
            }
        }
        AwaitInput(m_Display, 20);
    }
}
