#include "sample.h"

#include "line_ends.h"
#include "noise.h"

#include <GL/glu.h>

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
    fitViewportToWidget(*this);

    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, static_cast<double>(0.01f), 100000.0);
    glMatrixMode(GL_MODELVIEW);

    // A fresh context draws in white, which would vanish on the white background.
    glColor3f(0.05f, 0.15f, 0.45f);

    static_assert(normalTableSize % kSlotsPerBatch == 0, "the table splits into whole batches");
    vec3 points[2 * kSlotsPerBatch];
    for (int first = 0; first < normalTableSize; first += kSlotsPerBatch) {
        const int count = lineEnds(normalTable + first, kSlotsPerBatch, points);
        for (int i = 0; i < count; i += 2) {
            glBegin(GL_LINES);
            glVertex3fv(&points[i].x);
            glVertex3fv(&points[i + 1].x);
            glEnd();
        }
    }
}
