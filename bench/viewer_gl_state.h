#ifndef BENCH_VIEWER_GL_STATE_H
#define BENCH_VIEWER_GL_STATE_H

#include <GL/gl.h>
#include <GL/glu.h>

// The state the viewer's paint sets between its clear and its first line, call for call: the
// benchmark's anchor sends it, and so does the start-up baseline that draws one line. It repeats
// the paint's own calls on purpose, so that the baselines stay what the paint sends.
inline void setViewerLineState()
{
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
    glColor3f(0.05f, 0.15f, 0.45f);
}

#endif
