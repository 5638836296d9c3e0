/*
 * Shows judge the paint device of a widget's backing store between beginPaint and endPaint, or
 * returns false when there is no store.
 */
#include "backing_store_probe.h"

#include <QBackingStore>
#include <QRegion>
#include <QWidget>

bool judgeBackingStore(QWidget& window, const std::function<bool(const QPaintDevice*)>& judge)
{
    // Called for its side effect: it creates the native window if there is none yet.
    window.winId();
    QBackingStore* store = window.backingStore();
    if (!store)
        return false;
    store->resize(window.size());
    store->beginPaint(QRegion(0, 0, 1, 1));
    const bool verdict = judge(store->paintDevice());
    store->endPaint();
    return verdict;
}
