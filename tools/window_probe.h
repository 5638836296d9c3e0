#ifndef TOOLS_WINDOW_PROBE_H
#define TOOLS_WINDOW_PROBE_H

#include <QImage>

#include <sys/types.h>

typedef struct _XDisplay Display;
typedef unsigned long XWindow;

// Watches and drives another process's top-level window on an X display, doing what a window
// manager or a user would: find it, capture it, resize it, ask it to close.
class WindowProbe
{
public:
    // Connects to $DISPLAY; isConnected() tells whether that worked.
    WindowProbe();
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    bool isConnected() const;

    // The viewable window whose _NET_WM_PID is pid, at any depth below the root (a window manager
    // puts it inside a frame of its own), or 0 when none appears in time.
    XWindow waitForWindowOf(pid_t pid, int timeoutMs);

    // The window's pixels as they are on screen now, each channel scaled to 8 bits whatever the
    // TrueColor depth; a null image if it cannot be read or its visual is not TrueColor.
    QImage capture(XWindow window);

    // Captures until the picture is not one flat colour and stays the same over a few captures,
    // which is when the first frame is complete; a null image on timeout.
    QImage waitForSteadyFrame(XWindow window, int timeoutMs);

    void resize(XWindow window, int width, int height);

    // Sends WM_DELETE_WINDOW through WM_PROTOCOLS, as a window manager does on a close click.
    void requestClose(XWindow window);

private:
    Display* display_;
};

#endif
