/*
 * Checks, from tables of cases, the functions that turn Qt's messages into one line about a start
 * that failed, and those that tell such a message from a fault. firstSentence and
 * withLowerCaseStart are tried alone first, then cannotStartLine, whose expected lines show the
 * effect of both on a warning and a fatal message. isFailedStart and isPlatformCategory come last.
 * The loops name their case with SCOPED_TRACE and compare with EXPECT_EQ, so one failing case does
 * not hide those after it. The tests share no state that changes, only the text of
 * kNoPluginCouldStart.
 */
#include "failed_start.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds both kinds of sentence end, a full stop before a space and line ends before a list, so
// that a result which runs on past the first of them shows up in the comparison.
const char kNoPluginCouldStart[] =
    "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
    "application may fix this problem.\n\nAvailable platform plugins are: eglfs, linuxfb, minimal, xcb.\n";

struct TextCase
{
    const char* name;
    const char* text;
    const char* expected;
};

TEST(StartUpLineTest, FirstSentenceKeepsWhatQtCouldNotDoAndDropsItsAdvice)
{
    // A full stop ends the sentence only before a space or at the end of the text, and is then
    // dropped: in ":0.7" a 7 follows it, so the display's name comes through whole. A line's end
    // also ends the sentence, which cuts off the list in the second case.
    const TextCase cases[] = {
        {"advice after the first sentence", kNoPluginCouldStart,
         "This application failed to start because no Qt platform plugin could be initialized"},
        {"a list on the next line", "Could not find the Qt platform plugin \"nonexistent\" in \"\"\nAvailable: xcb",
         "Could not find the Qt platform plugin \"nonexistent\" in \"\""},
        {"one sentence with its full stop", "Cannot create window: no screens available.",
         "Cannot create window: no screens available"},
        {"a display's name, no full stop", "could not connect to display :4711", "could not connect to display :4711"},
        {"an exclamation mark stays", "Could not find DRM device!", "Could not find DRM device!"},
        {"a full stop inside a name stays", "could not connect to display :0.7", "could not connect to display :0.7"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstSentence(c.text), c.expected);
    }
}

// Messages with nothing after their end, each with its reason.
TEST(StartUpLineTest, FirstSentenceOfDegenerateMessages)
{
    // In ". . " the first full stop already has a space after it, so the sentence ends before its
    // first character. The display case ends without a full stop and still loses its last space,
    // so that cannotStartLine can put "; " straight after the words.
    const TextCase cases[] = {
        {"an empty message stays empty", "", ""},
        {"a message of full stops and spaces is nothing", ". . ", ""},
        {"an empty display name leaves the trailing space out", "could not connect to display ",
         "could not connect to display"},
        {"a message that begins with its line's end is nothing", "\nAvailable platform plugins are: xcb", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstSentence(c.text), c.expected);
    }
}

TEST(StartUpLineTest, ASentenceContinuesTheLineInLowerCaseUnlessItStartsWithCapitals)
{
    // The character after the first decides: the "o" of "Could" lets the C go to lower case, while
    // the "G" of "EGL", the "X" of "QXcbConnection" and the "1" of "X11" keep the capital, as does
    // having no second character at all. Names and abbreviations thus stay readable in the middle
    // of a line.
    const TextCase cases[] = {
        {"a word", "Could not find DRM device!", "could not find DRM device!"},
        {"already lower case", "could not connect to display :5", "could not connect to display :5"},
        {"a word in capitals", "EGL error", "EGL error"},
        {"a name in capitals and lower case", "QXcbConnection: no screens available",
         "QXcbConnection: no screens available"},
        {"one letter alone stays", "A", "A"},
        {"empty stays empty", "", ""},
        {"a capital before a digit stays", "X11 connection broke", "X11 connection broke"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withLowerCaseStart(c.text), c.expected);
    }
}

struct LineCase
{
    const char* name;
    // The message that came before the fatal one, "" where there was none.
    const char* warning;
    const char* fatal;
    // The whole line, from the program's name on and without a line end.
    const char* line;
};

TEST(StartUpLineTest, TheLineSaysWhatQtCouldNotDoThenThatItGaveUp)
{
    // The warning leads because it holds the particular cause, such as the display's name, and the
    // fatal message follows after "; ". Each is cut to its first sentence and fitted to the middle
    // of a line. With an empty warning the "; " goes too. In the last case the two differ by a
    // full stop, so they can be found equal only once that is cut off.
    const LineCase cases[] = {
        {"the display Qt could not reach", "could not connect to display :4711", kNoPluginCouldStart,
         "orbelle: cannot start: could not connect to display :4711; this application failed to start because no "
         "Qt platform plugin could be initialized"},
        {"a plugin that is not there", "Could not find the Qt platform plugin \"nonexistent\" in \"\"",
         kNoPluginCouldStart,
         "orbelle: cannot start: could not find the Qt platform plugin \"nonexistent\" in \"\"; this application "
         "failed to start because no Qt platform plugin could be initialized"},
        {"no warning before the fatal message", "", "Could not find DRM device!",
         "orbelle: cannot start: could not find DRM device!"},
        {"a warning that the fatal message repeats is said once", "QXcbConnection: no screens available.",
         "QXcbConnection: no screens available", "orbelle: cannot start: QXcbConnection: no screens available"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cannotStartLine("orbelle", c.warning, c.fatal), c.line);
    }
}

struct FatalCase
{
    const char* name;
    // May be null, which the degenerate cases use.
    const char* category;
    const char* message;
    // False marks a fault, which has to stay apart from a failed start even when it shares some of
    // its words.
    bool failedStart;
};

// What Qt 5.15 and Qt 6 write as they give up a start, with their categories, against faults.
TEST(StartUpFatalMessageKindTest, OnlyTheMessagesOfAStartQtCannotMakeAreFailedStarts)
{
    // Two things make a failed start: a category of the platform layer, whatever the text, or
    // known words at the very beginning of the message. "while painting: Could not find DRM
    // device!" has such words only further on, so it stays a fault.
    const FatalCase cases[] = {
        {"no platform plugin starts (no display, a plugin that is not there)", "default", kNoPluginCouldStart, true},
        {"a platform without a screen", "default", "Cannot create window: no screens available", true},
        {"xcb on a screen the display lacks", "default", "QXcbConnection: no screens available", true},
        {"eglfs without a DRM device", "default", "Could not find DRM device!", true},
        {"eglfs that cannot open one", "default", "Could not open DRM device", true},
        {"eglfs without an EGL display", "default", "Could not initialize egl display", true},
        {"minimalegl without one", "default", "EGL error", true},
        {"any fatal message of the platform layer", "qt.qpa.xcb", "something the layer could not do", true},
        {"the platform layer itself", "qt.qpa", "something", true},
        {"a failed assertion", "default", "ASSERT: \"slot < normalTableSize\" in file noise.cpp, line 12", false},
        {"a failed assertion with a message", "default", "ASSERT failure in QList::at: \"index out of range\"", false},
        {"a fatal message of the program's own", "default", "the table has no slots", false},
        {"a category that only begins like the platform's", "qt.qpainter", "Could not draw", false},
        {"a failed start's words later in a message", "default", "while painting: Could not find DRM device!", false},
        {"the X connection broken while running", "default", "The X11 connection broke", false},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isFailedStart(c.category, c.message), c.failedStart);
    }
}

// Categories a message may come with, each with its reason.
TEST(StartUpFatalMessageKindTest, DegenerateCategories)
{
    // With a null category the words alone decide, so the same null gives false for the assertion
    // and true for the DRM device. The empty message guards against a comparison made the wrong
    // way round, since every text begins with "".
    const FatalCase cases[] = {
        {"a null category is no platform's, and an assertion stays a fault", nullptr, "ASSERT: \"x\"", false},
        {"a null category does not hide a failed start's words", nullptr, "Could not find DRM device!", true},
        {"an empty category is no platform's", "", "the table has no slots", false},
        {"an empty message is no failed start", "default", "", false},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isFailedStart(c.category, c.message), c.failedStart);
    }
    // Asked directly, because a true from isFailedStart could also come from the message's words.
    // "qt.qpainter" begins with all of "qt.qpa" but goes on with "i" where "qt.qpa.plugin" has a
    // dot, so comparing the first six characters is not enough.
    EXPECT_TRUE(isPlatformCategory("qt.qpa.plugin"));
    EXPECT_FALSE(isPlatformCategory("qt.qpainter"));
    EXPECT_FALSE(isPlatformCategory(nullptr));
}

}  // namespace
