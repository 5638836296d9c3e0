#include "MainWindow.h"
#include "paintable_window.h"
#include "standard_descriptors.h"
#include "start_up_messages.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    openClosedStandardDescriptors();
    dropWritesToBrokenPipes();
    endFailedStartsInOneLine("trivane");
    QApplication app(argc, argv);
    MainWindow window;
    if (!requirePaintableWindow(window))
        return 1;
    window.show();
    leaveFatalMessagesToQt();
    return app.exec();
}
