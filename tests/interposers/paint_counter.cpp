// Preloaded into orbelle or trivane by the load tests (README.md beside it tells how). It passes
// every call on unchanged and writes one line per paint to $PAINT_COUNTER_OUT when the program exits:
//   gl BEGINS ENDS VERTICES        for the viewer, a paint starting at its gluPerspective call
//   qt TEXT@X,Y N:X1,Y1-X2,Y2 ...  for the sketch, a paint starting at its drawText call
#include <GL/gl.h>
#include <GL/glu.h>
#include <QLine>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct GlPaint
{
    long begins = 0, ends = 0, vertices = 0;
};

// Never destroyed, so that they outlive the writer below whatever the order of exit.
std::vector<GlPaint>& glPaints()
{
    static std::vector<GlPaint>* paints = new std::vector<GlPaint>;
    return *paints;
}

std::vector<std::string>& qtPaints()
{
    static std::vector<std::string>* paints = new std::vector<std::string>;
    return *paints;
}

template <typename Function>
Function next(const char* symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

struct SummaryWriter
{
    ~SummaryWriter()
    {
        const char* path = std::getenv("PAINT_COUNTER_OUT");
        if (!path)
            return;
        if (FILE* out = std::fopen(path, "w")) {
            for (const GlPaint& paint : glPaints())
                std::fprintf(out, "gl %ld %ld %ld\n", paint.begins, paint.ends, paint.vertices);
            for (const std::string& paint : qtPaints())
                std::fprintf(out, "qt%s\n", paint.c_str());
            std::fclose(out);
        }
    }
} summaryWriter;

}  // namespace

extern "C" {

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    glPaints().emplace_back();
    static const auto real = next<void (*)(GLdouble, GLdouble, GLdouble, GLdouble)>("gluPerspective");
    real(fovy, aspect, zNear, zFar);
}

void glBegin(GLenum mode)
{
    if (!glPaints().empty() && mode == GL_LINES)
        ++glPaints().back().begins;
    static const auto real = next<void (*)(GLenum)>("glBegin");
    real(mode);
}

void glEnd()
{
    if (!glPaints().empty())
        ++glPaints().back().ends;
    static const auto real = next<void (*)()>("glEnd");
    real();
}

void glVertex3fv(const GLfloat* v)
{
    if (!glPaints().empty())
        ++glPaints().back().vertices;
    static const auto real = next<void (*)(const GLfloat*)>("glVertex3fv");
    real(v);
}

}

void QPainter::drawText(const QPointF& position, const QString& text)
{
    char entry[64];
    std::snprintf(entry, sizeof entry, " %s@%g,%g", text.toLocal8Bit().constData(), position.x(), position.y());
    qtPaints().push_back(entry);
    static const auto real = next<void (*)(QPainter*, const QPointF&, const QString&)>(
        "_ZN8QPainter8drawTextERK7QPointFRK7QString");
    real(this, position, text);
}

void QPainter::drawLines(const QLine* lines, int lineCount)
{
    if (!qtPaints().empty()) {
        std::string& paint = qtPaints().back();
        paint += " " + std::to_string(lineCount) + ":";
        for (int i = 0; i < lineCount; ++i)
            paint += std::to_string(lines[i].x1()) + "," + std::to_string(lines[i].y1()) + "-" +
                     std::to_string(lines[i].x2()) + "," + std::to_string(lines[i].y2());
    }
    static const auto real = next<void (*)(QPainter*, const QLine*, int)>("_ZN8QPainter9drawLinesEPK5QLinei");
    real(this, lines, lineCount);
}
