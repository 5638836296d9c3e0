#ifndef ORBELLE_GL_WIDGET_BASE_H
#define ORBELLE_GL_WIDGET_BASE_H

// The one place where the viewer's two toolkits differ: Qt 5 keeps QGLWidget, Qt 6 has only
// QOpenGLWidget. Both call paintGL with the widget's context current.

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>

using GLWidgetBase = QOpenGLWidget;

// QOpenGLWidget makes its context only when first shown, and without one Qt 6 crashes in the
// flush; so a context of the widget's format is made and made current beforehand, and dropped.
inline bool canUseOpenGL(const GLWidgetBase& widget)
{
    QOpenGLContext context;
    context.setFormat(widget.format());
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    context.doneCurrent();
    return true;
}

// QOpenGLWidget renders into a framebuffer object and sets its viewport before every paint.
inline void fitViewportToWidget(GLWidgetBase&)
{
}

#else

#include <QGLWidget>

using GLWidgetBase = QGLWidget;

// QGLWidget makes its context as it is constructed; without one Qt 5 would show a black window.
inline bool canUseOpenGL(const GLWidgetBase& widget)
{
    return widget.isValid();
}

// Qt 5 first makes the context current on a 100x100 helper window, and GLX keeps that as the
// default viewport; without this the picture would fill only a corner of the widget.
inline void fitViewportToWidget(GLWidgetBase& widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    glViewport(0, 0, static_cast<GLsizei>(widget.width() * ratio), static_cast<GLsizei>(widget.height() * ratio));
}

#endif

// canUseOpenGL; when it is false, also says so in one line on standard error.
inline bool requireOpenGL(const GLWidgetBase& widget)
{
    if (canUseOpenGL(widget))
        return true;
    std::fprintf(stderr, "orbelle: no usable OpenGL context: Qt could not make one on the %s platform\n",
                 qUtf8Printable(QGuiApplication::platformName()));
    return false;
}

#endif
