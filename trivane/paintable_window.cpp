#include "paintable_window.h"

#include "backing_store_probe.h"
#include "window_scale.h"

#include <QPaintDevice>
#include <QScreen>
#include <QWidget>

#include <climits>
#include <cstdio>

bool requirePaintableWindow(QWidget& window)
{
    if (!requireUsableScale(window, INT_MAX, "trivane"))
        return false;
    const bool paintable =
        judgeBackingStore(window, [](const QPaintDevice* device) { return device && device->paintEngine(); });
    if (!paintable)
        std::fprintf(stderr, "trivane: no window that can be painted: Qt has no paint engine for the %d-bit display\n",
                     window.screen()->depth());
    return paintable;
}
