/*
 * Shows the window only once it has passed the check for paintability; otherwise exits with 1.
 */
#include "MainWindow.h"
#include "paintable_window.h"
#include "standard_descriptors.h"
#include "start_up_messages.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    openClosedStandardDescriptors();
    dropWritesToBrokenPipes();
    // The name that begins each line of the program's own.
    const char* const program = "trivane";
    endFailedStartsInOneLine(program);
    QApplication app(argc, argv);
    // Declared after app because a QWidget needs a QApplication, and so destroyed before it.
    MainWindow window;
    if (!requirePaintableWindow(window, program))
        return 1;
    window.show();
    leaveFatalMessagesToQt();
    return app.exec();
}
