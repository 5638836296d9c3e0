#include "failed_start.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// How Qt's fatal messages begin where it gives up a start, each under the part of Qt that writes it.
const char* const kFailedStartBeginnings[] = {
    // QGuiApplication, when no platform plugin starts: the display cannot be reached, the plugin
    // is not there or cannot be loaded.
    "This application failed to start because",
    "Could not find the Qt platform plugin",
    // QWindow, on a platform with no screen (linuxfb without a frame buffer); xcb's own.
    "Cannot create window: no screens available",
    "QXcbConnection: no screens available",
    // eglfs, without a DRM device or an EGL display; minimalegl without the latter.
    "Could not find DRM device",
    "Could not open DRM device",
    "Could not open egl display",
    "Could not initialize egl display",
    "EGL error",
};

bool beginsWith(const std::string& text, const char* beginning)
{
    return text.compare(0, std::strlen(beginning), beginning) == 0;
}

}  // namespace

std::string firstSentence(const std::string& message)
{
    std::string text = message;
    const std::size_t end = std::min(text.find(". "), text.find('\n'));
    if (end != std::string::npos)
        text.resize(end);
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string withLowerCaseStart(std::string text)
{
    if (text.size() >= 2 && std::isupper(static_cast<unsigned char>(text[0]))
        && std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string cannotStartLine(const std::string& program, const std::string& firstPlatformWarning,
                            const std::string& fatalMessage)
{
    const std::string fatal = firstSentence(fatalMessage);
    const std::string warning = firstSentence(firstPlatformWarning);
    std::string what = withLowerCaseStart(fatal);
    if (!warning.empty() && warning != fatal)
        what = withLowerCaseStart(warning) + "; " + what;
    return program + ": cannot start: " + what;
}

bool isPlatformCategory(const char* category)
{
    return category && std::strncmp(category, "qt.qpa", 6) == 0 && (category[6] == '\0' || category[6] == '.');
}

bool isFailedStart(const char* category, const std::string& message)
{
    if (isPlatformCategory(category))
        return true;
    return std::any_of(std::begin(kFailedStartBeginnings), std::end(kFailedStartBeginnings),
                       [&message](const char* beginning) { return beginsWith(message, beginning); });
}
