#ifndef TRIVANE_PAINTABLE_WINDOW_H
#define TRIVANE_PAINTABLE_WINDOW_H

class QWidget;

// Makes the top-level window's native window and backing store, as show() would, and tells whether
// a painter can draw the window's picture into that store: at a usable scale, with a font that has
// the letters of the window's text, and with a paint engine (Qt paints no 8-bit display). When it
// cannot, also says why in one line on standard error, "program: what is missing: why", so that no
// window is shown that would stay one colour or lack its text.
bool requirePaintableWindow(QWidget& window, const char* program);

#endif
