#include "sample.h"

#include "line_ends.h"
#include "noise.h"
#include "viewer_gl_state.h"

namespace {

// The paint works out the points of this many slots at a time before their GL calls, so that
// the arithmetic runs in a tight loop and the points stay in cache: 24 KB on the stack.
const int kSlotsPerBatch = 1024;

}  // namespace

Sample::Sample(const char*)
    : GLWidgetBase()  // top-level: no parent, no shared context, no window flags
{
    initNormalTable();
    buildNormalTable();
}

Sample::~Sample()
{
}

void Sample::paintGL()
{
    clearViewerFrame(*this);
    setViewerLineState();

    static_assert(normalTableSize % kSlotsPerBatch == 0, "the table splits into whole batches");
    vec3 points[2 * kSlotsPerBatch];
    for (int first = 0; first < normalTableSize; first += kSlotsPerBatch)
        drawLines(points, lineEnds(normalTable + first, kSlotsPerBatch, points));
}
