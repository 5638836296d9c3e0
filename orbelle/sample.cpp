#include "sample.h"

#include "noise.h"

#include <GL/glu.h>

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

    for (int i = 0; i < normalTableSize; ++i) {
        const vec3 n = Normalize(normalTable[i]);
        if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
            continue;

        glBegin(GL_LINES);
        vec3 outer(n.x * 100.0f, n.y * 100.0f, n.z * 100.0f);
        // The 0.8 scale is taken in double and rounded once, before the offset.
        vec3 inner(static_cast<float>(outer.x * 0.8),
                   static_cast<float>(outer.y * 0.8),
                   static_cast<float>(outer.z * 0.8));
        outer.z += 40.0f;
        inner.z += 40.0f;
        glVertex3fv(&outer.x);
        glVertex3fv(&inner.x);
        glEnd();
    }
}
