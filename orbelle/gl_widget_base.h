#ifndef ORBELLE_GL_WIDGET_BASE_H
#define ORBELLE_GL_WIDGET_BASE_H

// The one place where the viewer's two toolkits differ (with gl_widget_base.cpp): Qt 5 keeps
// QGLWidget, Qt 6 has only QOpenGLWidget. Both call paintGL with the widget's context current.

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

#include <QOpenGLWidget>

using GLWidgetBase = QOpenGLWidget;

// QOpenGLWidget renders into a framebuffer object and sets its viewport before every paint.
inline void fitViewportToWidget(GLWidgetBase&)
{
}

#else

#include <QGLWidget>

using GLWidgetBase = QGLWidget;

// Qt 5 first makes the context current on a 100x100 helper window, and GLX keeps that as the
// default viewport; without this the picture would fill only a corner of the widget.
inline void fitViewportToWidget(GLWidgetBase& widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    glViewport(0, 0, static_cast<GLsizei>(widget.width() * ratio), static_cast<GLsizei>(widget.height() * ratio));
}

#endif

// Before the widget is shown: tells whether it will show its picture, and holds it to the largest
// size its GL context can draw. It needs a device pixel ratio that leaves that size a pixel, a
// context that can draw with the fixed-function pipeline, and on Qt 6 also a platform and a
// window that can compose the widget's frames. When one is missing, it says what in one line on
// standard error, "program: what is missing: why", and returns false, and the widget must not be
// shown. It makes no GL call that a paint would see.
bool requireOpenGL(GLWidgetBase& widget, const char* program);

#endif
