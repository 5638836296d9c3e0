#include "paintable_window.h"

#include "MainWindow.h"
#include "backing_store_probe.h"
#include "window_scale.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QScreen>
#include <QWidget>

#include <climits>
#include <cstdio>

namespace {

// Whether the window's font has a glyph for every letter of text. Where it lacks them (fontconfig
// found no fonts), Qt 5 drew no text at all and Qt 6 drew a box for each letter.
bool fontHasLettersOf(const QWidget& window, const QString& text)
{
    const QFontMetrics metrics(window.font());
    for (const QChar letter : text)
        if (!metrics.inFont(letter))
            return false;
    return true;
}

}  // namespace

bool requirePaintableWindow(QWidget& window, const char* program)
{
    if (!requireUsableScale(window, INT_MAX, program))
        return false;
    if (!fontHasLettersOf(window, QString(kGreeting))) {
        std::fprintf(stderr, "%s: no font to draw with: Qt has no font with the letters of \"%s\"\n", program, kGreeting);
        return false;
    }
    const bool paintable =
        judgeBackingStore(window, [](const QPaintDevice* device) { return device && device->paintEngine(); });
    if (!paintable)
        std::fprintf(stderr, "%s: no window that can be painted: Qt has no paint engine for the %d-bit display\n",
                     program, window.screen()->depth());
    return paintable;
}
