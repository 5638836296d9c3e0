#include "gl_widget_base.h"

#include "backing_store_probe.h"
#include "gl_requirements.h"
#include "logical_pixels.h"
#include "window_scale.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QImage>
#include <QOffscreenSurface>
#endif

namespace {

// Says in program's one line what is missing and why; false, for the check to return.
bool sayMissing(const char* program, const char* missing, const std::string& why)
{
    std::fprintf(stderr, "%s: %s: %s\n", program, missing, why.c_str());
    return false;
}

bool sayNoContext(const char* program)
{
    return sayMissing(program, "no usable OpenGL context",
                      "Qt could not make one on the " + QGuiApplication::platformName().toStdString() + " platform");
}

// With the widget's kind of context current: whether it can draw the paint, and if so, the
// largest frame it can draw in device pixels.
bool judgeCurrentContext(const char* program, bool drawsIntoFramebufferObject, FrameLimit& limit)
{
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    const std::string shortfall =
        fixedFunctionShortfall(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                               context->format().profile() == QSurfaceFormat::CoreProfile);
    if (!shortfall.empty())
        return sayMissing(program, "no usable OpenGL context", shortfall);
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

// With a context of the widget's kind current: judges it, releases it, and holds the widget to
// the frame the context can draw, at a scale that leaves that frame a pixel at least.
bool requireCurrentContextAndHoldToItsFrame(GLWidgetBase& widget, const char* program, bool drawsIntoFramebufferObject,
                                            const std::function<void()>& releaseContext)
{
    FrameLimit limit{};
    const bool drawable = judgeCurrentContext(program, drawsIntoFramebufferObject, limit);
    releaseContext();
    if (!drawable || !requireUsableScale(widget, std::min(limit.width, limit.height), program))
        return false;
    holdToFrameLimit(widget, limit);
    return true;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

bool requireOpenGLOfThisToolkit(GLWidgetBase& widget, const char* program)
{
    // Qt 6 composes the widget's frames into its window through QRhi. The offscreen platform has
    // none (Qt warns "QOpenGLWidget is not supported"), and the first flush there crashes; the
    // platforms that also lack it make no GL context at all, which the check below finds.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return sayMissing(program, "no window that can show OpenGL",
                          "Qt's offscreen platform cannot compose an OpenGL widget");

    // QOpenGLWidget makes its context only when first shown, and without one Qt 6 crashes in the
    // flush; so a context of the widget's format is made and made current beforehand, and dropped.
    QOpenGLContext context;
    context.setFormat(widget.format());
    if (!context.create())
        return sayNoContext(program);
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return sayNoContext(program);
    if (!requireCurrentContextAndHoldToItsFrame(widget, program, true, [&context] { context.doneCurrent(); }))
        return false;

    // Below 24 bits the window's own pixel format has no alpha channel to go with it, so it is
    // given a visual of its own with one.
    const int depth = widget.screen()->depth();
    if (depth < 24)
        widget.setAttribute(Qt::WA_TranslucentBackground);
    // Qt 6 composes the widget's frames into the window through the backing store's alpha channel.
    const bool alpha = judgeBackingStore(widget, [](const QPaintDevice* device) {
        const QImage* image = dynamic_cast<const QImage*>(device);
        return image && image->hasAlphaChannel();
    });
    if (!alpha)
        return sayMissing(program, "no window that can show OpenGL",
                          "the " + std::to_string(depth) + "-bit display gives the window no alpha channel to compose it with");
    return true;
}

#else

bool requireOpenGLOfThisToolkit(GLWidgetBase& widget, const char* program)
{
    // QGLWidget makes its context as it is constructed; without one Qt 5 would show a black window.
    if (!widget.isValid())
        return sayNoContext(program);
    widget.makeCurrent();
    if (!QOpenGLContext::currentContext())
        return sayNoContext(program);
    return requireCurrentContextAndHoldToItsFrame(widget, program, false, [&widget] { widget.doneCurrent(); });
}

#endif

}  // namespace

bool requireOpenGL(GLWidgetBase& widget, const char* program)
{
    // A scale that is no positive number would otherwise be blamed on the context or the display.
    return requireUsableScale(widget, INT_MAX, program) && requireOpenGLOfThisToolkit(widget, program);
}
