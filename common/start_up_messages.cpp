#include "start_up_messages.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <unistd.h>

namespace {

const char* programName = "";
QtMessageHandler qtHandler = nullptr;
std::mutex platformWarningMutex;
// The first warning of Qt's platform layer (qt.qpa.*): the one that says what it could not do,
// such as "could not connect to display :5", before the fatal message that says only that it
// gave up.
std::string firstPlatformWarning;

// The message up to the end of its first sentence or line: what follows is advice, such as
// "Reinstalling the application may fix this problem", or a list of plugins.
std::string firstSentence(const QString& message)
{
    std::string text = message.toLocal8Bit().toStdString();
    const std::size_t end = std::min(text.find(". "), text.find('\n'));
    if (end != std::string::npos)
        text.resize(end);
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A sentence continues the program's line, so it starts in lower case, unless it starts with a
// word in capitals such as "EGL" or "DRM".
std::string continuing(std::string text)
{
    if (text.size() >= 2 && std::isupper(static_cast<unsigned char>(text[0]))
        && std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

void startUpHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    qtHandler(type, context, message);
    const bool platform = context.category && std::strncmp(context.category, "qt.qpa", 6) == 0;
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        if (platform) {
            std::lock_guard<std::mutex> lock(platformWarningMutex);
            if (firstPlatformWarning.empty())
                firstPlatformWarning = firstSentence(message);
        }
        return;
    }
    if (type != QtFatalMsg)
        return;
    const std::string fatal = firstSentence(message);
    std::string what = continuing(fatal);
    {
        std::lock_guard<std::mutex> lock(platformWarningMutex);
        if (!firstPlatformWarning.empty() && firstPlatformWarning != fatal)
            what = continuing(firstPlatformWarning) + "; " + what;
    }
    std::fprintf(stderr, "%s: cannot start: %s\n", programName, what.c_str());
    std::fflush(stderr);
    // Qt is inside the constructor of its application or of a window: nothing can be unwound
    // safely, and nothing is left to save.
    _exit(1);
}

}  // namespace

void endFatalStartUpMessagesAs(const char* program)
{
    programName = program;
    qtHandler = qInstallMessageHandler(startUpHandler);
}

void leaveFatalMessagesToQt()
{
    if (qtHandler)
        qInstallMessageHandler(qtHandler);
}
