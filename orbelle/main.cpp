#include "sample.h"
#include "standard_descriptors.h"

#include <QApplication>

int main(int argc, char** argv)
{
    openClosedStandardDescriptors();
    QApplication app(argc, argv);
    Sample sample("");
    if (!requireOpenGL(sample))
        return 1;
    sample.show();
    return app.exec();
}
