#include "window_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace {

const int kPollMs = 50;
const int kSteadyCaptures = 4;
const int kConnectTimeoutMs = 5000;

bool hasPid(Display* display, Window window, pid_t pid)
{
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count;
    unsigned long remaining;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                                          &count, &remaining, &data) == Success
                       && data && count == 1 && format == 32
                       && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data)
        XFree(data);
    return found;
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

bool isFlat(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != first)
                return false;
    }
    return true;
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

}  // namespace

WindowProbe::WindowProbe()
    : display_(nullptr)
{
    XSetErrorHandler(ignoreXError);
    // A busy server's listening socket can refuse a connection for a moment (EAGAIN).
    for (int waited = 0; !display_ && waited <= kConnectTimeoutMs; waited += kPollMs) {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            sleepMs(kPollMs);
    }
}

WindowProbe::~WindowProbe()
{
    if (display_)
        XCloseDisplay(display_);
}

bool WindowProbe::isConnected() const
{
    return display_ != nullptr;
}

XWindow WindowProbe::waitForWindowOf(pid_t pid, int timeoutMs)
{
    for (int waited = 0; display_ && waited <= timeoutMs; waited += kPollMs) {
        if (const Window found = findWindowOf(display_, DefaultRootWindow(display_), pid))
            return found;
        sleepMs(kPollMs);
    }
    return 0;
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

QImage WindowProbe::waitForSteadyFrame(XWindow window, int timeoutMs)
{
    QImage previous;
    int steady = 0;
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        const QImage current = capture(window);
        if (!current.isNull() && !isFlat(current) && current == previous) {
            if (++steady + 1 >= kSteadyCaptures)
                return current;
        } else {
            steady = 0;
        }
        previous = current;
        sleepMs(kPollMs);
    }
    return QImage();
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
