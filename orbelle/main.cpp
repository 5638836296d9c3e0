#include "sample.h"
#include "standard_descriptors.h"
#include "start_up_messages.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The name that begins each line of the program's own.
    const char* const program = "orbelle";
    openClosedStandardDescriptors();
    dropWritesToBrokenPipes();
    endFailedStartsInOneLine(program);
    // The viewer compiles no shaders of its own; Qt 6 would keep those of its widget in files.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QApplication app(argc, argv);
    Sample sample("");
    if (!requireOpenGL(sample, program))
        return 1;
    sample.show();
    leaveFatalMessagesToQt();
    return app.exec();
}
