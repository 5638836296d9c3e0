#include "window_probe.h"

#include "map_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <thread>

namespace {

const int kPollMs = 50;
const int kSteadyCaptures = 4;
// A picture of one colour must stay for longer: a program's first flush may be its bare
// background, which a loaded machine can leave on screen for a few captures before the picture.
const int kSteadyCapturesOfOneColour = 30;
const int kConnectTimeoutMs = 5000;

bool isOneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

bool hasPid(Display* display, Window window, pid_t pid)
{
    pid_t owner = 0;
    return readWindowOwner(display, window, owner) && owner == pid;
}

bool isViewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The viewable window with the pid at or below window, depth first, or 0. A reparenting window
// manager puts a client's window inside a frame of its own, one level or more below the root.
Window findWindowOf(Display* display, Window window, pid_t pid)
{
    if (hasPid(display, window, pid) && isViewable(display, window))
        return window;
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = findWindowOf(display, children[i], pid);
    }
    if (children)
        XFree(children);
    return found;
}

// One colour channel of a TrueColor pixel, where its mask puts it.
struct Channel
{
    int shift;
    unsigned long maximum;

    // The channel's value scaled to 0..255, rounded to nearest: its largest value gives 255
    // whatever its width; an empty mask gives 0.
    int to8Bits(unsigned long pixel) const
    {
        if (maximum == 0)
            return 0;
        const unsigned long value = (pixel >> shift) & maximum;
        return int((value * 255 + maximum / 2) / maximum);
    }
};

// The shift of mask's lowest set bit and its bits shifted down; both 0 for an empty mask.
Channel channelOf(unsigned long mask)
{
    Channel channel = {0, 0};
    if (mask == 0)
        return channel;
    while (!(mask & 1)) {
        mask >>= 1;
        ++channel.shift;
    }
    channel.maximum = mask;
    return channel;
}

// Other clients' windows come and go while they are inspected; a request on a vanished window
// must fail that one call, not end the process as Xlib's default handler would.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Display* connectPatiently()
{
    Display* display = nullptr;
    // A busy server's listening socket can refuse a connection for a moment (EAGAIN).
    for (int waited = 0; !display && waited <= kConnectTimeoutMs; waited += kPollMs) {
        display = XOpenDisplay(nullptr);
        if (!display)
            sleepMs(kPollMs);
    }
    return display;
}

// Calls step every poll period until it returns true, time runs out or keepWaiting says stop.
template <typename Step>
bool pollUntil(int timeoutMs, const WindowProbe::KeepWaiting& keepWaiting, Step step)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (step())
            return true;
        if (std::chrono::steady_clock::now() >= deadline || (keepWaiting && !keepWaiting()))
            return false;
        sleepMs(kPollMs);
    }
}

}  // namespace

WindowProbe::WindowProbe()
    : display_(nullptr), damage_(0), drawn_(0)
{
    // The watch reads its own connection on a thread of its own.
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    display_ = connectPatiently();
    if (!display_)
        return;
    int eventBase = 0;
    int errorBase = 0;
    int major = 1;
    int minor = 1;
    if (XDamageQueryExtension(display_, &eventBase, &errorBase) && XDamageQueryVersion(display_, &major, &minor)
        && XFixesQueryExtension(display_, &eventBase, &errorBase)) {
        major = 2;
        minor = 0;
        XFixesQueryVersion(display_, &major, &minor);
        damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportNonEmpty);
        // A new damage object starts with all of its window damaged.
        XDamageSubtract(display_, damage_, None, None);
        drawn_ = XFixesCreateRegion(display_, nullptr, 0);
    }
    XSync(display_, False);
    watch_.reset(new MapWatch(connectPatiently()));
}

WindowProbe::~WindowProbe()
{
    watch_.reset();
    if (display_)
        XCloseDisplay(display_);
}

bool WindowProbe::isConnected() const
{
    return display_ != nullptr && watch_ && watch_->isWatching();
}

XWindow WindowProbe::waitForWindowOf(pid_t pid, int timeoutMs, const KeepWaiting& keepWaiting)
{
    Window found = 0;
    if (display_)
        pollUntil(timeoutMs, keepWaiting,
                  [&] { return (found = findWindowOf(display_, DefaultRootWindow(display_), pid)) != 0; });
    return found;
}

bool WindowProbe::windowWasMapped(pid_t pid)
{
    return watch_ && watch_->sawWindowOf(pid);
}

bool WindowProbe::hasBeenDrawn(XWindow window)
{
    if (!damage_)
        return true;
    const XserverRegion parts = XFixesCreateRegion(display_, nullptr, 0);
    XDamageSubtract(display_, damage_, None, parts);
    XFixesUnionRegion(display_, drawn_, drawn_, parts);
    XFixesDestroyRegion(display_, parts);

    XWindowAttributes attributes;
    int x = 0;
    int y = 0;
    Window child;
    if (!XGetWindowAttributes(display_, window, &attributes)
        || !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return false;
    XRectangle area = {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(attributes.width),
                       static_cast<unsigned short>(attributes.height)};
    const XserverRegion inside = XFixesCreateRegion(display_, &area, 1);
    XFixesIntersectRegion(display_, inside, inside, drawn_);
    int count = 0;
    if (XRectangle* rectangles = XFixesFetchRegion(display_, inside, &count))
        XFree(rectangles);
    XFixesDestroyRegion(display_, inside);
    // The damage object's notices are not needed: the region is read on every call.
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
    }
    return count > 0;
}

QImage WindowProbe::capture(XWindow window)
{
    XWindowAttributes attributes;
    if (!display_ || !XGetWindowAttributes(display_, window, &attributes))
        return QImage();
    // Other visual classes store colour-map indices, which no mask turns into colours.
    if (!attributes.visual || attributes.visual->c_class != TrueColor)
        return QImage();
    const Channel red = channelOf(attributes.visual->red_mask);
    const Channel green = channelOf(attributes.visual->green_mask);
    const Channel blue = channelOf(attributes.visual->blue_mask);
    XImage* pixels = XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!pixels)
        return QImage();
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(pixels, x, y);
            row[x] = qRgb(red.to8Bits(p), green.to8Bits(p), blue.to8Bits(p));
        }
    }
    XDestroyImage(pixels);
    return image;
}

QImage WindowProbe::waitForSteadyFrame(XWindow window, int timeoutMs, const KeepWaiting& keepWaiting)
{
    QImage previous;
    QImage steadyFrame;
    int steady = 0;
    pollUntil(timeoutMs, keepWaiting, [&] {
        const QImage current = display_ && hasBeenDrawn(window) ? capture(window) : QImage();
        if (!current.isNull() && current == previous) {
            const int needed = isOneColour(current) ? kSteadyCapturesOfOneColour : kSteadyCaptures;
            if (++steady + 1 >= needed)
                steadyFrame = current;
        } else {
            steady = 0;
        }
        previous = current;
        return !steadyFrame.isNull();
    });
    return steadyFrame;
}

void WindowProbe::resize(XWindow window, int width, int height)
{
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display_);
}

void WindowProbe::requestClose(XWindow window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}
