#include "paintable_window.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <cstdio>

bool requirePaintableWindow(QWidget& window)
{
    window.winId();
    bool paintable = false;
    if (QBackingStore* store = window.backingStore()) {
        // The store has pixels, in device pixels under a scale factor, only between these two calls;
        // nothing painted here is ever flushed to the screen.
        store->resize(window.size());
        store->beginPaint(QRegion(0, 0, 1, 1));
        const QPaintDevice* device = store->paintDevice();
        paintable = device && device->paintEngine();
        store->endPaint();
    }
    if (!paintable)
        std::fprintf(stderr, "trivane: no window that can be painted: Qt has no paint engine for the %d-bit display\n",
                     window.screen()->depth());
    return paintable;
}
