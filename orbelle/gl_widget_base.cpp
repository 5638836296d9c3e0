#include "gl_widget_base.h"

#include "gl_requirements.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>

#include <algorithm>
#include <cstdio>
#include <string>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QBackingStore>
#include <QImage>
#include <QOffscreenSurface>
#include <QRegion>
#endif

namespace {

bool fail(const char* missing, const std::string& why)
{
    std::fprintf(stderr, "orbelle: %s: %s\n", missing, why.c_str());
    return false;
}

bool failNoContext()
{
    return fail("no usable OpenGL context",
                "Qt could not make one on the " + QGuiApplication::platformName().toStdString() + " platform");
}

// With the widget's kind of context current: whether it can draw the paint, and if so, the
// largest frame it can draw in device pixels.
bool judgeCurrentContext(bool drawsIntoFramebufferObject, FrameLimit& limit)
{
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    const std::string shortfall =
        fixedFunctionShortfall(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                               context->format().profile() == QSurfaceFormat::CoreProfile);
    if (!shortfall.empty())
        return fail("no usable OpenGL context", shortfall);
    GLint viewport[2] = {0, 0};
    GLint texture = 0;
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    if (drawsIntoFramebufferObject)
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    limit = drawableFrameLimit(viewport[0], viewport[1], texture, renderbuffer);
    return true;
}

// A window larger than the driver can draw crashed it, or showed a black or partial picture.
void holdToFrameLimit(GLWidgetBase& widget, FrameLimit limit)
{
    // The screen's ratio: a widget that has no window yet reports 1 on Qt 6.
    const qreal ratio = widget.screen()->devicePixelRatio();
    widget.setMaximumSize(std::min(logicalPixelsWithin(limit.width, ratio), QWIDGETSIZE_MAX),
                          std::min(logicalPixelsWithin(limit.height, ratio), QWIDGETSIZE_MAX));
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

// Whether the backing store of the widget's (created) window keeps an alpha channel, through
// which Qt 6 composes the widget's frames into the window.
bool backingStoreHasAlpha(GLWidgetBase& widget)
{
    QBackingStore* store = widget.backingStore();
    if (!store)
        return false;
    store->resize(widget.size());
    store->beginPaint(QRegion(0, 0, 1, 1));
    const QImage* image = dynamic_cast<const QImage*>(store->paintDevice());
    const bool alpha = image && image->hasAlphaChannel();
    store->endPaint();
    return alpha;
}

#endif

}  // namespace

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

bool requireOpenGL(GLWidgetBase& widget)
{
    // Qt 6 composes the widget's frames into its window through QRhi. The offscreen platform has
    // none (Qt warns "QOpenGLWidget is not supported"), and the first flush there crashes; the
    // platforms that also lack it make no GL context at all, which the check below finds.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return fail("no window that can show OpenGL", "Qt's offscreen platform cannot compose an OpenGL widget");

    // QOpenGLWidget makes its context only when first shown, and without one Qt 6 crashes in the
    // flush; so a context of the widget's format is made and made current beforehand, and dropped.
    QOpenGLContext context;
    context.setFormat(widget.format());
    if (!context.create())
        return failNoContext();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return failNoContext();
    FrameLimit limit{};
    const bool drawable = judgeCurrentContext(true, limit);
    context.doneCurrent();
    if (!drawable)
        return false;
    holdToFrameLimit(widget, limit);

    // Below 24 bits the window's own pixel format has no alpha channel to go with it, so it is
    // given a visual of its own with one.
    const int depth = widget.screen()->depth();
    if (depth < 24)
        widget.setAttribute(Qt::WA_TranslucentBackground);
    widget.winId();
    if (!backingStoreHasAlpha(widget))
        return fail("no window that can show OpenGL",
                    "the " + std::to_string(depth) + "-bit display gives the window no alpha channel to compose it with");
    return true;
}

#else

bool requireOpenGL(GLWidgetBase& widget)
{
    // QGLWidget makes its context as it is constructed; without one Qt 5 would show a black window.
    if (!widget.isValid())
        return failNoContext();
    widget.makeCurrent();
    if (!QOpenGLContext::currentContext())
        return failNoContext();
    FrameLimit limit{};
    const bool drawable = judgeCurrentContext(false, limit);
    widget.doneCurrent();
    if (!drawable)
        return false;
    holdToFrameLimit(widget, limit);
    return true;
}

#endif
