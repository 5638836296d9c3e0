// The startup benchmark's baseline: an OpenGL widget that only clears.
#include "gl_widget_base.h"

#include <QApplication>

class EmptyGLWindow : public GLWidgetBase
{
protected:
    void paintGL() override
    {
        fitViewportToWidget(*this);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    EmptyGLWindow window;
    window.show();
    return app.exec();
}
