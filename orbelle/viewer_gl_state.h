#ifndef ORBELLE_VIEWER_GL_STATE_H
#define ORBELLE_VIEWER_GL_STATE_H

#include "gl_widget_base.h"
#include "noise.h"

// The GL calls of the viewer's paint, in three steps, so that the benchmark's floors and its
// start-up windows send exactly what Sample::paintGL sends.

// Fits the viewport to the widget where the toolkit does not, and clears colour and depth to white.
void clearViewerFrame(GLWidgetBase& widget);

// The state the lines are drawn in: depth test with GL_LEQUAL, one-pixel lines and points, back
// faces culled, an identity model view, gluPerspective(90, 1, 0.01f, 100000), a dark blue colour.
void setViewerLineState();

// One GL_LINES pair of vertices from points[i] to points[i + 1] for each even i below count, each
// pair in a glBegin and glEnd of its own; nothing for a count below 2.
void drawLines(const vec3* points, int count);

#endif
