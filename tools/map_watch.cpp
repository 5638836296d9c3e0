#include "map_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

bool readWindowOwner(Display* display, unsigned long window, pid_t& owner)
{
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count;
    unsigned long remaining;
    unsigned char* data = nullptr;
    const int result = XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                                          &count, &remaining, &data);
    owner = 0;
    if (result == Success && data && count == 1 && format == 32)
        owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return result == Success;
}

MapWatch::MapWatch(Display* display)
    : display_(display), netWmPid_(0), wake_{-1, -1}
{
    if (!display_)
        return;
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    netWmPid_ = XInternAtom(display_, "_NET_WM_PID", False);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    // The server has the selection before the constructor returns: a program started after it
    // cannot map a window unseen.
    XSync(display_, False);
    thread_ = std::thread(&MapWatch::run, this);
}

MapWatch::~MapWatch()
{
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
    }
    for (int end : wake_)
        if (end >= 0)
            close(end);
    if (display_)
        XCloseDisplay(display_);
}

bool MapWatch::isWatching() const
{
    return display_ != nullptr;
}

bool MapWatch::sawWindowOf(pid_t pid)
{
    if (!display_)
        return false;
    // Events the server sent before it answers a round trip of the watch's own are all handled
    // before the answer is given here.
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned ticket = ++syncsAsked_;
    wake();
    synced_.wait(lock, [this, ticket] { return syncsDone_ >= ticket; });
    for (const auto& window : windows_) {
        const Record& record = window.second;
        if (record.mapped && (!record.ownerKnown || record.owner == pid))
            return true;
    }
    return false;
}

void MapWatch::wake()
{
    const char byte = 0;
    // A full pipe wakes the thread already: a write that fails for that loses nothing.
    if (write(wake_[1], &byte, 1) < 0)
        return;
}

void MapWatch::run()
{
    const int connection = ConnectionNumber(display_);
    for (;;) {
        unsigned syncTo = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            if (syncsAsked_ != syncsDone_)
                syncTo = syncsAsked_;
        }
        if (syncTo)
            XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
        if (syncTo) {
            std::lock_guard<std::mutex> lock(mutex_);
            syncsDone_ = syncTo;
            synced_.notify_all();
        }
        pollfd ready[2] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        poll(ready, 2, -1);
        char bytes[64];
        while (read(wake_[0], bytes, sizeof bytes) > 0) {
        }
    }
}

void MapWatch::handle(const XEvent& event)
{
    switch (event.type) {
    case CreateNotify:
        follow(event.xcreatewindow.window);
        break;
    case MapNotify:
        noteMapped(event.xmap.window);
        break;
    case PropertyNotify:
        if (event.xproperty.atom == netWmPid_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                windows_[event.xproperty.window].ownerKnown = false;
            }
            readOwner(event.xproperty.window);
        }
        break;
    default:
        break;
    }
}

// Its own map (wherever a window manager puts it), its children's maps (a frame's client) and
// changes of its owner are reported from here on; its owner is read after the selection, so that
// a change before it is read and one after it is reported.
void MapWatch::follow(unsigned long window)
{
    XSelectInput(display_, window, StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        windows_[window];
    }
    readOwner(window);
}

// The window, and those below it that are mapped too: a window manager may map a client inside
// its frame before the frame's own selection is in place.
void MapWatch::noteMapped(unsigned long window)
{
    bool ownerKnown = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Record& record = windows_[window];
        record.mapped = true;
        ownerKnown = record.ownerKnown;
    }
    if (!ownerKnown)
        readOwner(window);

    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        bool followed = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto found = windows_.find(children[i]);
            followed = found != windows_.end() && found->second.mapped;
        }
        XWindowAttributes attributes;
        if (!followed && XGetWindowAttributes(display_, children[i], &attributes)
            && attributes.map_state != IsUnmapped) {
            follow(children[i]);
            noteMapped(children[i]);
        }
    }
    if (children)
        XFree(children);
}

// A window that is gone fails the read, and its owner stays unknown.
void MapWatch::readOwner(unsigned long window)
{
    pid_t owner = 0;
    if (!readWindowOwner(display_, window, owner))
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    Record& record = windows_[window];
    record.owner = owner;
    record.ownerKnown = true;
}
