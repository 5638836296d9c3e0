#ifndef COMMON_BACKING_STORE_PROBE_H
#define COMMON_BACKING_STORE_PROBE_H

#include <functional>

class QPaintDevice;
class QWidget;

// Makes the top-level window's native window and backing store, as show() would, and returns what
// judge says of the store's paint device (null when the store has none) while one pixel of the
// store is being painted; false when the window has no backing store. The store has pixels, in
// device pixels under a scale factor, only while it is being painted, and nothing painted here is
// ever flushed to the screen.
bool judgeBackingStore(QWidget& window, const std::function<bool(const QPaintDevice*)>& judge);

#endif
