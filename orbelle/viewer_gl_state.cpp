/*
 * Sends a frame's fixed-function GL calls straight to the current context: clearing, then line
 * state, then vertex pairs.
 */
#include "viewer_gl_state.h"

#include <GL/glu.h>

void clearViewerFrame(GLWidgetBase& widget)
{
    fitViewportToWidget(widget);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void setViewerLineState()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // gluPerspective multiplies the current matrix, so without this reset the projection would
    // compound with every frame.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, static_cast<double>(0.01f), 100000.0);
    glMatrixMode(GL_MODELVIEW);

    // A fresh context draws in white, which would vanish on the white background.
    glColor3f(0.05f, 0.15f, 0.45f);
}

void drawLines(const vec3* points, int count)
{
    // An unpaired last point is dropped: count 5 draws 0-1 and 2-3.
    for (int i = 0; i + 1 < count; i += 2) {
        glBegin(GL_LINES);
        glVertex3fv(&points[i].x);
        glVertex3fv(&points[i + 1].x);
        glEnd();
    }
}
