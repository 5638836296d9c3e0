#ifndef TOOLS_WINDOW_PROBE_H
#define TOOLS_WINDOW_PROBE_H

#include <QImage>

#include <functional>
#include <memory>

#include <sys/types.h>

class MapWatch;
typedef struct _XDisplay Display;
typedef unsigned long XWindow;

// Watches and drives another process's top-level window on an X display, doing what a window
// manager or a user would: find it, capture it, resize it, ask it to close. Make the probe before
// starting the program: what it tells of maps and paints starts when it connects.
class WindowProbe
{
public:
    // Gives up waiting at once when it returns false; a waiting call then returns as on a timeout.
    using KeepWaiting = std::function<bool()>;

    // Connects to $DISPLAY and starts watching it; isConnected() tells whether that worked.
    WindowProbe();
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    bool isConnected() const;

    // The viewable window whose _NET_WM_PID is pid, at any depth below the root (a window manager
    // puts it inside a frame of its own), or 0 when none appears in time.
    XWindow waitForWindowOf(pid_t pid, int timeoutMs, const KeepWaiting& keepWaiting = nullptr);

    // Whether a window whose _NET_WM_PID is pid has been mapped since the probe connected, also
    // one that was shown for a moment only and is gone again. A window that vanished before its
    // owner could be read counts as pid's: a check that no window appears must not pass on a guess.
    bool windowWasMapped(pid_t pid);

    // The window's pixels as they are on screen now, each channel scaled to 8 bits whatever the
    // TrueColor depth; a null image if it cannot be read or its visual is not TrueColor.
    QImage capture(XWindow window);

    // Captures until the program has drawn into the window since the probe connected and the
    // picture has stayed the same over a few captures, which is when the first frame is complete;
    // a null image on timeout. A picture of one colour (a window of one pixel) is a frame too, once
    // it has stayed for about a second and a half.
    QImage waitForSteadyFrame(XWindow window, int timeoutMs, const KeepWaiting& keepWaiting = nullptr);

    // Whether anything was drawn inside the window's area on the screen since the probe connected.
    // A window mapped without a background (Qt's have none) and not yet painted damages nothing;
    // without the DAMAGE extension every window counts as drawn.
    bool hasBeenDrawn(XWindow window);

    void resize(XWindow window, int width, int height);

    // Sends WM_DELETE_WINDOW through WM_PROTOCOLS, as a window manager does on a close click.
    void requestClose(XWindow window);

private:
    Display* display_;
    // Everything drawn on the screen since the probe connected, in root coordinates, gathered by
    // a damage object on the root window; both 0 where the server has no DAMAGE extension.
    unsigned long damage_;
    unsigned long drawn_;
    std::unique_ptr<MapWatch> watch_;
};

#endif
