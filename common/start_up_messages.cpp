#include "start_up_messages.h"

#include "failed_start.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <mutex>
#include <string>

#include <unistd.h>

namespace {

const char* programName = "";
QtMessageHandler qtsOwnHandler = nullptr;
std::mutex platformWarningMutex;
// The first warning of Qt's platform layer (qt.qpa.*): the one that says what it could not do,
// such as "could not connect to display :5", before the fatal message that says only that it
// gave up.
std::string firstPlatformWarning;

void failedStartHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    qtsOwnHandler(type, context, message);
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        if (isPlatformCategory(context.category)) {
            std::lock_guard<std::mutex> lock(platformWarningMutex);
            if (firstPlatformWarning.empty())
                firstPlatformWarning = message.toLocal8Bit().toStdString();
        }
        return;
    }
    if (type != QtFatalMsg)
        return;
    const std::string fatal = message.toLocal8Bit().toStdString();
    // Any other fatal message is a fault, which Qt aborts on once the handler returns.
    if (!isFailedStart(context.category, fatal))
        return;
    std::string line;
    {
        std::lock_guard<std::mutex> lock(platformWarningMutex);
        line = cannotStartLine(programName, firstPlatformWarning, fatal);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // Qt is inside the constructor of its application or of a window: nothing can be unwound
    // safely, and nothing is left to save.
    _exit(1);
}

}  // namespace

void endFailedStartsInOneLine(const char* program)
{
    programName = program;
    qtsOwnHandler = qInstallMessageHandler(failedStartHandler);
}

void leaveFatalMessagesToQt()
{
    if (qtsOwnHandler)
        qInstallMessageHandler(qtsOwnHandler);
}
