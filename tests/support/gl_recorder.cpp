/*
 * Defines the GL and GLU functions that a paint calls so that each one appends its name and
 * arguments to one shared list and draws nothing. The list keeps the order of the calls and grows
 * until a caller clears it, so a test clears it before the paint that it wants to read.
 */
#include "gl_recorder.h"

#include <GL/gl.h>
#include <GL/glu.h>

std::vector<GlCall>& recordedGlCalls()
{
    static std::vector<GlCall> calls;
    return calls;
}

namespace {

void record(const char* name, std::vector<double> args = {})
{
    recordedGlCalls().push_back({name, std::move(args)});
}

}  // namespace

extern "C" {

// The casts are needed because braces reject int to double as narrowing; float to double widens,
// so float arguments go in bare.
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) { record("glViewport", {double(x), double(y), double(width), double(height)}); }
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { record("glClearColor", {r, g, b, a}); }
void glClear(GLbitfield mask) { record("glClear", {double(mask)}); }
void glEnable(GLenum cap) { record("glEnable", {double(cap)}); }
void glDepthFunc(GLenum func) { record("glDepthFunc", {double(func)}); }
void glLineWidth(GLfloat width) { record("glLineWidth", {width}); }
void glPointSize(GLfloat size) { record("glPointSize", {size}); }
void glMatrixMode(GLenum mode) { record("glMatrixMode", {double(mode)}); }
void glLoadIdentity() { record("glLoadIdentity"); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { record("glColor3f", {r, g, b}); }
void glBegin(GLenum mode) { record("glBegin", {double(mode)}); }
// The three floats are copied during the call, so the caller may reuse its vertex afterwards.
void glVertex3fv(const GLfloat* v) { record("glVertex3fv", {v[0], v[1], v[2]}); }
void glEnd() { record("glEnd"); }
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) { record("gluPerspective", {fovy, aspect, zNear, zFar}); }

}
