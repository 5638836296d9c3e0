#ifndef ORBELLE_GL_WIDGET_BASE_H
#define ORBELLE_GL_WIDGET_BASE_H

// The one place where the viewer's two toolkits differ: Qt 5 keeps QGLWidget, Qt 6 has only
// QOpenGLWidget. Both call paintGL with the widget's context current.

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

#endif
