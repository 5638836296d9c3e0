#ifndef COMMON_FAILED_START_H
#define COMMON_FAILED_START_H

#include <string>

// The pure steps of the one line a program writes when Qt cannot start it, and of telling which of
// Qt's fatal messages mean that. Messages are in the local 8-bit encoding, as Qt writes them.

// The message up to the end of its first sentence or line, without the full stops and spaces that
// end it: what follows is advice, such as "Reinstalling the application may fix this problem", or
// a list of plugins. A message of one sentence stays as it is, less those; an empty one stays empty.
std::string firstSentence(const std::string& message);

// text with its first letter in lower case, so that it continues the program's line, unless it
// starts with a word in capitals such as "EGL" or "DRM"; a text shorter than two letters stays.
std::string withLowerCaseStart(std::string text);

// "program: cannot start: warning; fatal", without a newline: the first sentence of each, with a
// lower-case start. The warning, Qt's first of its platform layer, says what Qt could not do; it
// is left out when it is empty or says what the fatal message says.
std::string cannotStartLine(const std::string& program, const std::string& firstPlatformWarning,
                            const std::string& fatalMessage);

// Whether a message's category is Qt's platform layer: "qt.qpa" or one below it, "qt.qpa.xcb".
// A null category is not.
bool isPlatformCategory(const char* category);

// Whether a fatal message is one with which Qt gives up a start it cannot make: one in its
// platform layer's category, or one that begins as Qt 5.15's and Qt 6's do when no platform plugin
// starts (no display, a display or screen that is not there, a plugin that is not there), when a
// platform has no screen, and when eglfs or minimalegl find no DRM device or EGL display. Any other
// fatal message, a failed assertion among them, is not.
bool isFailedStart(const char* category, const std::string& message);

#endif
