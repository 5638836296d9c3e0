// A child for the start-up messages' tests: takes the programs' start-up steps (the handler of
// failed starts, then an application) and ends as its argument says.
//   start          constructs the application, which fails when the environment gives Qt no
//                  platform it can start
//   fatal          a fatal message of its own once the application is constructed
//   assert         a failed assertion there, reported as Q_ASSERT reports one in a debug build
//   fatal-first    a fatal message before the application, where a failed start would come
//   after-show     the words of a failed start in a fatal message, once the program has left fatal
//                  messages to Qt as the programs do when their window is shown
// Each abort is without a core file.
#include "start_up_messages.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>

int main(int argc, char** argv)
{
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (argc != 2) {
        std::fprintf(stderr, "usage: start_up_child start | fatal | assert | fatal-first | after-show\n");
        return 102;
    }
    const char* const how = argv[1];
    endFailedStartsInOneLine("start_up_child");
    if (std::strcmp(how, "fatal-first") == 0)
        qFatal("the table has no slots");
    int applicationArgc = 1;
    QGuiApplication application(applicationArgc, argv);
    if (std::strcmp(how, "start") == 0)
        return 0;
    if (std::strcmp(how, "fatal") == 0)
        qFatal("the table has no slots");
    if (std::strcmp(how, "assert") == 0)
        qt_assert("slot < normalTableSize", __FILE__, __LINE__);
    if (std::strcmp(how, "after-show") == 0) {
        leaveFatalMessagesToQt();
        qFatal("This application failed to start because no Qt platform plugin could be initialized.");
    }
    std::fprintf(stderr, "start_up_child: unknown ending \"%s\"\n", how);
    return 103;
}
