/*
 * Opens the default X display as a test and closes it at once, quoting DISPLAY when that fails.
 */
#include "x_display.h"

#include <X11/Xlib.h>

#include <cstdlib>

std::string whyNoDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        return std::string("no X display to open (DISPLAY is '") + (name ? name : "") + "'); run it with scripts/bench";
    }
    XCloseDisplay(display);
    return "";
}
