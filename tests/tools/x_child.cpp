// An Xlib child for the window probe's tests: windows that Qt would not make.
//   flash    maps a window for no time at all: it is made, named as this process's, mapped and
//            destroyed while the server is grabbed, so no other client can read it before it
//            is gone; then exits 1
//   foreign  shows a window whose _NET_WM_PID names process 1, until it is killed
//   slow RRGGBB MS
//            shows a window without a background, as Qt's are, fills it with the colour only MS
//            milliseconds later, and exits 0 when a window manager closes it
//   told RRGGBB
//            the same, but fills it only once it gets SIGUSR1
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

// An override-redirect window is mapped at once, with or without a window manager.
Window makeWindow(Display* display, unsigned long ownerPid)
{
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&ownerPid), 1);
    return window;
}

volatile sig_atomic_t told = 0;

void noteTold(int)
{
    told = 1;
}

// The server works out the pixel of the colour for its visual: nothing here knows the depth. A
// delay below 0 waits for SIGUSR1 instead.
int paintSlowly(Display* display, unsigned long rgb, int delayMs)
{
    XColor colour = {};
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xff) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xff) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
    if (!XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour))
        return 103;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
    XSetWindowBackgroundPixmap(display, window, None);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XFlush(display);

    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, colour.pixel);
    const auto paintAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    bool painting = false;
    for (;;) {
        if (!painting && (delayMs < 0 ? told != 0 : std::chrono::steady_clock::now() >= paintAt)) {
            painting = true;
            XFillRectangle(display, window, gc, 0, 0, 64, 48);
            XFlush(display);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && painting)
                XFillRectangle(display, window, gc, 0, 0, 64, 48);
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                XFreeGC(display, gc);
                return 0;
            }
        }
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 10);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Display* display = argc >= 2 ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        std::fprintf(stderr, "usage, with an X display: x_child flash | foreign | slow RRGGBB MS | told RRGGBB\n");
        return 102;
    }
    if (argc == 4 && std::strcmp(argv[1], "slow") == 0) {
        const int status = paintSlowly(display, std::strtoul(argv[2], nullptr, 16), std::atoi(argv[3]));
        XCloseDisplay(display);
        return status;
    }
    if (argc == 3 && std::strcmp(argv[1], "told") == 0) {
        // Before the window exists, so that no signal can come before there is a handler.
        signal(SIGUSR1, noteTold);
        const int status = paintSlowly(display, std::strtoul(argv[2], nullptr, 16), -1);
        XCloseDisplay(display);
        return status;
    }
    if (argc == 2 && std::strcmp(argv[1], "flash") == 0) {
        XGrabServer(display);
        const Window window = makeWindow(display, static_cast<unsigned long>(getpid()));
        XMapWindow(display, window);
        XDestroyWindow(display, window);
        XUngrabServer(display);
        XCloseDisplay(display);
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "foreign") == 0) {
        XMapWindow(display, makeWindow(display, 1));
        XSync(display, False);
        for (;;)
            pause();
    }
    XCloseDisplay(display);
    return 102;
}
