#include "MainWindow.h"
#include "paintable_window.h"
#include "standard_descriptors.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    openClosedStandardDescriptors();
    QApplication app(argc, argv);
    MainWindow window;
    if (!requirePaintableWindow(window))
        return 1;
    window.show();
    return app.exec();
}
