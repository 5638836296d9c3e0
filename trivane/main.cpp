#include "MainWindow.h"
#include "standard_descriptors.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    openClosedStandardDescriptors();
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
