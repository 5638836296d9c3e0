#ifndef TRIVANE_PAINTABLE_WINDOW_H
#define TRIVANE_PAINTABLE_WINDOW_H

class QWidget;

// Makes the top-level window's native window and backing store, as show() would, and tells whether
// a painter can draw into that store. When it cannot (Qt paints no 8-bit display), also says so in
// one line on standard error, so that no window is shown that would stay one colour.
bool requirePaintableWindow(QWidget& window);

#endif
