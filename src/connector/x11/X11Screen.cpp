#include "connector/x11/X11Screen.h"
#include "connector/x11/X11Image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// Errors

// The errors of one connection, as the handler records them: whether one came
// and the request number of the last one.
struct TErrorLog {
    Display* Connection = nullptr;
    bool Seen = false;
    unsigned long LastSerial = 0;
};

// The error handler is one for the whole process: it finds the connection's
// log among those of the living objects and hands other connections' errors
// to the handler that was installed before the first object.
std::mutex ErrorMutex;
std::vector<TErrorLog*> ErrorLogs;
XErrorHandler PreviousHandler = nullptr;

int TakeError(Display* display, XErrorEvent* error)
{
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(ErrorMutex);
        for (TErrorLog* log : ErrorLogs) {
            if (log->Connection == display) {
                log->Seen = true;
                log->LastSerial = error->serial;
                return 0;
            }
        }
        previous = PreviousHandler;
    }
    return previous ? previous(display, error) : 0;
}

void AddErrorLog(TErrorLog* log)
{
    std::lock_guard lock(ErrorMutex);
    if (ErrorLogs.empty())
        PreviousHandler = XSetErrorHandler(TakeError);
    ErrorLogs.push_back(log);
}

void RemoveErrorLog(TErrorLog* log)
{
    std::lock_guard lock(ErrorMutex);
    std::erase(ErrorLogs, log);
    if (!ErrorLogs.empty())
        return;
    XErrorHandler current = XSetErrorHandler(PreviousHandler);
    // Someone installed a handler of their own after ours: theirs stays.
    if (current != TakeError)
        XSetErrorHandler(current);
    PreviousHandler = nullptr;
}

// Whether a request made since the trap was set failed. Errors come back in
// request order, so the errors of earlier unchecked requests (an unsynced
// send) are not mistaken for this call's.
class TErrorTrap {
public:
    TErrorTrap(Display* display, const TErrorLog& log)
        : m_Log(log)
        , m_Start(NextRequest(display))
    {
    }
    bool Failed() const { return m_Log.Seen && m_Log.LastSerial >= m_Start; }

private:
    const TErrorLog& m_Log;
    unsigned long m_Start;
};

bool Convert(const XImage& source, const Visual& visual, TPixelImage& image)
{
    return ConvertXImage(source, visual.red_mask, visual.green_mask, visual.blue_mask, image);
}

// The atoms the object uses, asked for in one round trip.
constexpr const char* kAtomNames[] = {"WM_STATE", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_NAME"};
enum TAtomIndex { aWmState, aWmProtocols, aWmDeleteWindow, aNetWmPing, aNetWmName, aCount };

// Room for a 480 x 520 rectangle of 32-bit pixels, a board.
constexpr size_t kFirstShmSize = 1 << 20;

// How deep below a root window the client of a window manager's frame is
// looked for (frames hold it one or two levels down).
constexpr int kClientSearchDepth = 4;

} // namespace

struct TX11Screen::TState {
    Display* Connection = nullptr;
    Window Root = None;
    int ScreenNumber = 0;
    TErrorLog Errors;
    Atom Atoms[aCount] = {};
    bool HasShm = false;
    bool HasXTest = false;
    // The shared segment of the reads, attached on both sides while ShmSize > 0.
    XShmSegmentInfo Shm = {};
    size_t ShmSize = 0;
    // The ping of the last synchronous send (its timestamp field).
    long PingToken = 0;

    TErrorTrap Trap() const { return TErrorTrap(Connection, Errors); }
    // Waits for the server to have handled every request so far; false when
    // one made since trap was set failed.
    bool Synced(const TErrorTrap& trap)
    {
        XSync(Connection, False);
        return !trap.Failed();
    }

    // Window tree

    // The children bottom to top; none when the window is gone.
    std::optional<std::vector<Window>> Children(Window window, Window* parent = nullptr)
    {
        Window root = None, up = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Connection, window, &root, &up, &children, &count))
            return std::nullopt;
        std::vector<Window> list(children, children + count);
        if (children)
            XFree(children);
        if (parent)
            *parent = up;
        return list;
    }

    bool HasProperty(Window window, Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(
            Connection, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data);
        if (data)
            XFree(data);
        return status == Success && type != None;
    }

    // The bytes of an 8-bit property of any type; none when it is missing.
    std::optional<std::string> TextProperty(Window window, Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(Connection, window, property, 0, LONG_MAX / 4, False, AnyPropertyType,
            &type, &format, &count, &after, &data);
        std::optional<std::string> text;
        if (status == Success && type != None && format == 8)
            text.emplace(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        return text;
    }

    bool TakesProtocol(Window window, Atom protocol)
    {
        Atom* protocols = nullptr;
        int count = 0;
        if (!XGetWMProtocols(Connection, window, &protocols, &count))
            return false;
        const bool found = std::find(protocols, protocols + count, protocol) != protocols + count;
        XFree(protocols);
        return found;
    }

    bool Viewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(Connection, window, &attributes) && attributes.map_state == IsViewable
            && attributes.c_class == InputOutput;
    }

    // The program's window for a child of the root: the first window carrying
    // WM_STATE from it down (a window manager's client inside its frame), else
    // the child itself (no window manager, or a window none manages).
    Window ClientOf(Window rootChild)
    {
        if (HasProperty(rootChild, Atoms[aWmState]))
            return rootChild;
        std::vector<Window> level {rootChild};
        for (int depth = 0; depth < kClientSearchDepth && !level.empty(); ++depth) {
            std::vector<Window> next;
            for (Window window : level) {
                for (Window child : Children(window).value_or(std::vector<Window> {})) {
                    if (HasProperty(child, Atoms[aWmState]))
                        return child;
                    next.push_back(child);
                }
            }
            level = std::move(next);
        }
        return rootChild;
    }

    void AddDescendants(Window window, std::vector<TWindowId>& list)
    {
        auto children = Children(window).value_or(std::vector<Window> {});
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            list.push_back(*child);
            AddDescendants(*child, list);
        }
    }

    // Pixels

    void ReleaseShm()
    {
        if (ShmSize == 0)
            return;
        XShmDetach(Connection, &Shm);
        XSync(Connection, False);
        shmdt(Shm.shmaddr);
        Shm = {};
        ShmSize = 0;
    }

    // Makes the shared segment hold at least size bytes. A server that cannot
    // attach it (another machine, another IPC namespace) turns shared memory
    // off for good.
    bool ReserveShm(size_t size)
    {
        if (size <= ShmSize)
            return true;
        ReleaseShm();
        size = std::max(size, kFirstShmSize);
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0) {
            HasShm = false;
            return false;
        }
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            HasShm = false;
            return false;
        }
        Shm.shmid = id;
        Shm.shmaddr = static_cast<char*>(address);
        Shm.readOnly = False;
        const TErrorTrap trap = Trap();
        const bool attached = XShmAttach(Connection, &Shm) && Synced(trap);
        // Marked for removal at once: the segment goes when both sides have
        // let it go, however this process ends.
        shmctl(id, IPC_RMID, nullptr);
        if (!attached) {
            shmdt(address);
            Shm = {};
            HasShm = false;
            return false;
        }
        ShmSize = size;
        return true;
    }

    bool ReadShared(Window window, const XWindowAttributes& attributes, TScreenRect rect, TPixelImage& image)
    {
        XImage* source = XShmCreateImage(
            Connection, attributes.visual, attributes.depth, ZPixmap, nullptr, &Shm, rect.Width, rect.Height);
        if (!source)
            return false;
        bool read = false;
        if (ReserveShm(static_cast<size_t>(source->bytes_per_line) * source->height)) {
            source->data = Shm.shmaddr;
            const TErrorTrap trap = Trap();
            read = XShmGetImage(Connection, window, source, rect.X, rect.Y, AllPlanes) && !trap.Failed()
                && Convert(*source, *attributes.visual, image);
        }
        source->data = nullptr;
        XDestroyImage(source);
        return read;
    }

    bool ReadPlain(Window window, const XWindowAttributes& attributes, TScreenRect rect, TPixelImage& image)
    {
        const TErrorTrap trap = Trap();
        XImage* source = XGetImage(Connection, window, rect.X, rect.Y, rect.Width, rect.Height, AllPlanes, ZPixmap);
        if (!source)
            return false;
        const bool read = !trap.Failed() && Convert(*source, *attributes.visual, image);
        XDestroyImage(source);
        return read;
    }

    // Input

    // Sends a _NET_WM_PING to top and waits for its program's answer, which
    // comes to the root window.
    bool Ping(Window top, int timeoutMs)
    {
        PingToken = PingToken % 0x7FFFFFFF + 1;
        XEvent ping = {};
        ping.xclient.type = ClientMessage;
        ping.xclient.window = top;
        ping.xclient.message_type = Atoms[aWmProtocols];
        ping.xclient.format = 32;
        ping.xclient.data.l[0] = static_cast<long>(Atoms[aNetWmPing]);
        ping.xclient.data.l[1] = PingToken;
        ping.xclient.data.l[2] = static_cast<long>(top);
        // Answers come to the root for those who watch its substructure (as the
        // ping's conventions say) or its structure (as Qt sends them). The root
        // is watched only while waiting, so that its traffic does not pile up
        // in the queue the rest of the time.
        XSelectInput(Connection, Root, SubstructureNotifyMask | StructureNotifyMask);
        const TErrorTrap trap = Trap();
        bool answered
            = XSendEvent(Connection, top, False, NoEventMask, &ping) && Synced(trap) && AwaitPong(top, timeoutMs);
        XSelectInput(Connection, Root, NoEventMask);
        XSync(Connection, False);
        DropEvents();
        return answered;
    }

    bool AwaitPong(Window top, int timeoutMs)
    {
        using TClock = std::chrono::steady_clock;
        const auto deadline = TClock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            while (XPending(Connection)) {
                XEvent event;
                XNextEvent(Connection, &event);
                const XClientMessageEvent& answer = event.xclient;
                if (event.type == ClientMessage && answer.message_type == Atoms[aWmProtocols] && answer.format == 32
                    && static_cast<Atom>(answer.data.l[0]) == Atoms[aNetWmPing]
                    && static_cast<uint32_t>(answer.data.l[1]) == static_cast<uint32_t>(PingToken)
                    && static_cast<uint32_t>(answer.data.l[2]) == static_cast<uint32_t>(top))
                    return true;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
            if (left <= 0)
                return false;
            pollfd connection = {ConnectionNumber(Connection), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left));
        }
    }

    void DropEvents()
    {
        while (XPending(Connection)) {
            XEvent event;
            XNextEvent(Connection, &event);
        }
    }
};

TX11Screen::TX11Screen(const std::string& displayName, bool sharedMemory)
    : m_DisplayName(XDisplayName(displayName.empty() ? nullptr : displayName.c_str()))
    , m_State(std::make_unique<TState>())
{
    TState& s = *m_State;
    s.Connection = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!s.Connection)
        return;
    s.Errors.Connection = s.Connection;
    AddErrorLog(&s.Errors);
    s.ScreenNumber = DefaultScreen(s.Connection);
    s.Root = RootWindow(s.Connection, s.ScreenNumber);
    XInternAtoms(s.Connection, const_cast<char**>(kAtomNames), aCount, False, s.Atoms);
    s.HasShm = sharedMemory && XShmQueryExtension(s.Connection);
    // Attached now, so that a server that cannot share memory with us is known
    // from the start.
    if (s.HasShm)
        s.ReserveShm(kFirstShmSize);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    s.HasXTest = XTestQueryExtension(s.Connection, &eventBase, &errorBase, &major, &minor);
}

TX11Screen::~TX11Screen()
{
    TState& s = *m_State;
    if (!s.Connection)
        return;
    s.ReleaseShm();
    XCloseDisplay(s.Connection);
    RemoveErrorLog(&s.Errors);
}

bool TX11Screen::IsOpen() const
{
    return m_State->Connection != nullptr;
}

bool TX11Screen::SharedMemoryReads() const
{
    return m_State->HasShm;
}

bool TX11Screen::CanInject() const
{
    return m_State->HasXTest;
}

// Windows

std::vector<TWindowId> TX11Screen::TopLevelWindows(bool visibleOnly)
{
    TState& s = *m_State;
    std::vector<TWindowId> list;
    if (!s.Connection)
        return list;
    const auto children = s.Children(s.Root);
    if (!children)
        return list;
    for (auto child = children->rbegin(); child != children->rend(); ++child) {
        if (visibleOnly && !s.Viewable(*child))
            continue;
        const Window client = s.ClientOf(*child);
        if (visibleOnly && client != *child && !s.Viewable(client))
            continue;
        list.push_back(client);
    }
    return list;
}

std::string TX11Screen::WindowText(TWindowId window)
{
    TState& s = *m_State;
    if (!s.Connection || window == 0)
        return {};
    if (auto name = s.TextProperty(window, s.Atoms[aNetWmName]); name && !name->empty())
        return *name;
    return s.TextProperty(window, XA_WM_NAME).value_or(std::string());
}

std::optional<TScreenRect> TX11Screen::WindowRect(TWindowId window)
{
    TState& s = *m_State;
    if (!s.Connection || window == 0)
        return std::nullopt;
    Window root = None, child = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(s.Connection, window, &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    if (!XTranslateCoordinates(s.Connection, window, s.Root, 0, 0, &x, &y, &child))
        return std::nullopt;
    return TScreenRect {x, y, static_cast<int>(width), static_cast<int>(height)};
}

TWindowId TX11Screen::WindowAt(TScreenPoint screen)
{
    TState& s = *m_State;
    if (!s.Connection)
        return 0;
    Window found = s.Root;
    for (;;) {
        Window child = None;
        int x = 0, y = 0;
        if (!XTranslateCoordinates(s.Connection, s.Root, found, screen.X, screen.Y, &x, &y, &child) || child == None)
            break;
        found = child;
    }
    return found == s.Root ? 0 : found;
}

TWindowId TX11Screen::TopLevelOf(TWindowId window)
{
    TState& s = *m_State;
    if (!s.Connection || window == 0 || window == s.Root)
        return 0;
    // Up to the root: the window nearest the root that carries WM_STATE is the
    // client; without one, the child of the root decides.
    Window current = window, managed = None;
    for (;;) {
        if (s.HasProperty(current, s.Atoms[aWmState]))
            managed = current;
        Window parent = None;
        if (!s.Children(current, &parent) || parent == None)
            return 0; // gone, or the root of another screen
        if (parent == s.Root)
            break;
        current = parent;
    }
    return managed != None ? managed : s.ClientOf(current);
}

std::vector<TWindowId> TX11Screen::Descendants(TWindowId window)
{
    TState& s = *m_State;
    std::vector<TWindowId> list;
    if (s.Connection && window != 0)
        s.AddDescendants(window, list);
    return list;
}

bool TX11Screen::WindowExists(TWindowId window)
{
    TState& s = *m_State;
    if (!s.Connection || window == 0)
        return false;
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    return XGetGeometry(s.Connection, window, &root, &x, &y, &width, &height, &border, &depth);
}

bool TX11Screen::WindowEnabled(TWindowId)
{
    return true;
}

TWindowId TX11Screen::ActivePopup(TWindowId top)
{
    TState& s = *m_State;
    if (!s.Connection || top == 0)
        return top;
    for (TWindowId window : TopLevelWindows(true)) {
        Window owner = None;
        if (window != top && XGetTransientForHint(s.Connection, window, &owner) && owner == top)
            return window;
    }
    return top;
}

void TX11Screen::CloseWindow(TWindowId window)
{
    TState& s = *m_State;
    if (!s.Connection || window == 0 || !s.TakesProtocol(window, s.Atoms[aWmDeleteWindow]))
        return;
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = s.Atoms[aWmProtocols];
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(s.Atoms[aWmDeleteWindow]);
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(s.Connection, window, False, NoEventMask, &close);
    XFlush(s.Connection);
}

// Pixels

bool TX11Screen::ReadRect(TWindowId window, TScreenRect rect, TPixelImage& image)
{
    TState& s = *m_State;
    if (!s.Connection || window == 0 || rect.Width <= 0 || rect.Height <= 0)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(s.Connection, window, &attributes) || attributes.map_state != IsViewable
        || attributes.c_class != InputOutput)
        return false;
    // GetImage fails (BadMatch) unless the rectangle lies inside both the
    // window and the screen, so that is checked first.
    if (rect.X < 0 || rect.Y < 0 || rect.Width > attributes.width - rect.X || rect.Height > attributes.height - rect.Y)
        return false;
    Window child = None;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(s.Connection, window, s.Root, rect.X, rect.Y, &x, &y, &child))
        return false;
    if (x < 0 || y < 0 || x + rect.Width > WidthOfScreen(attributes.screen)
        || y + rect.Height > HeightOfScreen(attributes.screen))
        return false;
    const int visualClass = attributes.visual->c_class;
    if (visualClass != TrueColor && visualClass != DirectColor)
        return false;
    if (s.HasShm) {
        if (s.ReadShared(window, attributes, rect, image))
            return true;
        // A segment the server refused turned shared memory off: read plainly.
        if (s.HasShm)
            return false;
    }
    return s.ReadPlain(window, attributes, rect, image);
}

// Input

bool TX11Screen::SendButton(TWindowId window, TScreenPoint point, bool press, bool sync, int timeoutMs)
{
    TState& s = *m_State;
    if (!s.Connection || window == 0)
        return false;
    XWindowAttributes attributes;
    Window child = None;
    int rootX = 0, rootY = 0;
    if (!XGetWindowAttributes(s.Connection, window, &attributes)
        || !XTranslateCoordinates(s.Connection, window, s.Root, point.X, point.Y, &rootX, &rootY, &child))
        return false;
    const long mask = press ? ButtonPressMask : ButtonReleaseMask;
    XEvent event = {};
    XButtonEvent& button = event.xbutton;
    button.type = press ? ButtonPress : ButtonRelease;
    button.display = s.Connection;
    button.window = window;
    button.root = s.Root;
    button.subwindow = None;
    button.time = CurrentTime;
    button.x = point.X;
    button.y = point.Y;
    button.x_root = rootX;
    button.y_root = rootY;
    button.state = press ? 0 : Button1Mask;
    button.button = Button1;
    button.same_screen = True;
    // A window that does not take button events passes them to the nearest
    // ancestor that does, as the server does with real ones.
    const Bool propagate = (attributes.all_event_masks & mask) ? False : True;
    const TErrorTrap trap = s.Trap();
    if (!XSendEvent(s.Connection, window, propagate, mask, &event))
        return false;
    if (!sync) {
        XFlush(s.Connection);
        return true;
    }
    if (!s.Synced(trap))
        return false;
    const Window top = TopLevelOf(window);
    if (top == 0)
        return false;
    if (!s.TakesProtocol(top, s.Atoms[aNetWmPing]))
        return true;
    return s.Ping(top, timeoutMs);
}

std::optional<TScreenPoint> TX11Screen::PointerPosition()
{
    TState& s = *m_State;
    if (!s.Connection)
        return std::nullopt;
    Window root = None, child = None;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(s.Connection, s.Root, &root, &child, &x, &y, &windowX, &windowY, &buttons))
        return std::nullopt;
    return TScreenPoint {x, y};
}

void TX11Screen::MovePointer(TScreenPoint screen)
{
    TState& s = *m_State;
    if (!s.Connection)
        return;
    if (s.HasXTest)
        XTestFakeMotionEvent(s.Connection, s.ScreenNumber, screen.X, screen.Y, CurrentTime);
    else
        XWarpPointer(s.Connection, None, s.Root, 0, 0, 0, 0, screen.X, screen.Y);
    XSync(s.Connection, False);
}

void TX11Screen::InjectButton(bool press)
{
    TState& s = *m_State;
    if (!s.Connection || !s.HasXTest)
        return;
    XTestFakeButtonEvent(s.Connection, Button1, press ? True : False, CurrentTime);
    XSync(s.Connection, False);
}
