#include "sample.h"

#include "noise.h"

#include <GL/glu.h>

#include <cstdint>
#include <cstring>

namespace {

// Slots are taken in runs of this many. A zero slot needs no Normalize call (it would come back
// unchanged), and the points of a run's filled slots are all worked out before their GL calls,
// so that their square roots and divisions overlap instead of waiting on the driver in turn.
const int kRunLength = 64;

// Compares equal to zero in every component: +0 and -0 do, NaN does not.
bool isZero(const vec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// isZero for every slot of a run, as one reduction over the bits that vectorises: a float
// compares equal to zero exactly when all its bits but the sign are clear.
bool isEmptyRun(const vec3* run)
{
    static_assert(sizeof(vec3) == 3 * sizeof(std::uint32_t), "a slot is three 32-bit floats");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(run);
    std::uint32_t any = 0;
    for (int i = 0; i < 3 * kRunLength; ++i) {
        std::uint32_t word;
        std::memcpy(&word, bytes + i * sizeof word, sizeof word);
        any |= word;
    }
    return (any & 0x7FFFFFFFu) == 0;
}

// Writes the outer and inner point of every slot of the run that has a line, in slot order;
// returns how many points it wrote.
int lineEnds(const vec3* run, vec3* points)
{
    int count = 0;
    for (int i = 0; i < kRunLength; ++i) {
        if (isZero(run[i]))
            continue;
        const vec3 n = Normalize(run[i]);
        if (isZero(n))
            continue;
        vec3 outer(n.x * 100.0f, n.y * 100.0f, n.z * 100.0f);
        // The 0.8 scale is taken in double and rounded once, before the offset.
        vec3 inner(static_cast<float>(outer.x * 0.8),
                   static_cast<float>(outer.y * 0.8),
                   static_cast<float>(outer.z * 0.8));
        outer.z += 40.0f;
        inner.z += 40.0f;
        points[count++] = outer;
        points[count++] = inner;
    }
    return count;
}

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

    static_assert(normalTableSize % kRunLength == 0, "the table splits into whole runs");
    vec3 points[2 * kRunLength];
    for (int first = 0; first < normalTableSize; first += kRunLength) {
        if (isEmptyRun(normalTable + first))
            continue;
        const int count = lineEnds(normalTable + first, points);
        for (int i = 0; i < count; i += 2) {
            glBegin(GL_LINES);
            glVertex3fv(&points[i].x);
            glVertex3fv(&points[i + 1].x);
            glEnd();
        }
    }
}
