// The floor of the start-up benchmark: an OpenGL widget that only clears. Given "--one-line", it
// also sets the viewer's state and draws one line, so that the driver does for its first frame
// what it does for the viewer's first lines, and the two floors differ by that alone.
#include "gl_widget_base.h"
#include "viewer_gl_state.h"

#include <QApplication>

#include <cstring>

class EmptyGLWindow : public GLWidgetBase
{
public:
    explicit EmptyGLWindow(bool oneLine) : oneLine_(oneLine) {}

protected:
    void paintGL() override
    {
        clearViewerFrame(*this);
        if (!oneLine_)
            return;
        setViewerLineState();
        // In front of the eye and across the centre, so that it is rasterised.
        glBegin(GL_LINES);
        glVertex3f(-10.0f, 0.0f, -50.0f);
        glVertex3f(10.0f, 0.0f, -50.0f);
        glEnd();
    }

private:
    bool oneLine_;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    EmptyGLWindow window(argc > 1 && std::strcmp(argv[1], "--one-line") == 0);
    window.show();
    return app.exec();
}
