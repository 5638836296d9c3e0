/*
 * Table-driven checks of two pure decisions about a GL context: whether its version string and
 * profile allow fixed-function drawing, and how large a frame its reported limits permit. Version
 * rows pass through one shared helper, which compares the returned reason with an expected
 * beginning. Limit rows are compared side by side with exact widths and heights. No row needs a
 * live context, since each supplies the reported values itself.
 */
#include "gl_requirements.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct VersionCase
{
    const char* name;
    // May be null, so it must not be streamed or made into a std::string here.
    const char* version;
    bool coreProfile;
    const char* shortfallBeginsWith;  // "" when the context can draw
};

// What drivers report, as Qt hands it on.
const VersionCase kVersions[] = {
    {"Mesa's compatibility profile", "4.5 (Compatibility Profile) Mesa 22.3.6", false, ""},
    {"a legacy context", "2.1 Mesa 10.0", false, ""},
    {"an old one-digit minor", "1.4 (2.1 Mesa 7.0)", false, ""},
    {"a vendor's own words", "4.6.0 NVIDIA 535.104.05", false, ""},
    {"a core profile", "4.5 (Core Profile) Mesa 22.3.6", true, "a core profile has no glBegin"},
    {"OpenGL ES 3", "OpenGL ES 3.2 Mesa 22.3.6", false, "OpenGL ES has no glBegin"},
    {"OpenGL ES 1, which has no glBegin either", "OpenGL ES-CM 1.1 Mesa 22.3.6", false, "OpenGL ES has no glBegin"},
};

// Degenerate reports, each of a context that was made and made current but cannot draw.
const VersionCase kDegenerateVersions[] = {
    // Indirect GLX whose server has no renderer: Qt says "Unrecognized OpenGL version".
    {"a null string", nullptr, false, "the context names no OpenGL version"},
    {"an empty string", "", false, "the context names no OpenGL version"},
    {"no number first", "Mesa 22.3.6", false, "the context's OpenGL version \"Mesa 22.3.6\""},
    {"a major version alone", "4", false, "the context's OpenGL version \"4\""},
    {"no minor version", "4. Mesa", false, "the context's OpenGL version \"4. Mesa\""},
};

void expectShortfall(const VersionCase& c)
{
    SCOPED_TRACE(c.name);
    const std::string shortfall = fixedFunctionShortfall(c.version, c.coreProfile);
    // An empty expectation needs its own exact comparison: every string begins with "", so the
    // prefix check would pass for any shortfall.
    if (*c.shortfallBeginsWith == '\0')
        EXPECT_EQ(shortfall, "");
    else
        EXPECT_EQ(shortfall.rfind(c.shortfallBeginsWith, 0), 0u) << shortfall;
}

// The table holds both outcomes: the first four rows expect an empty shortfall, the last three a
// reason.
TEST(FixedFunctionShortfallTest, DesktopContextsWithoutACoreProfileCanDraw)
{
    for (const VersionCase& c : kVersions)
        expectShortfall(c);
}

TEST(FixedFunctionShortfallTest, ContextsThatNameNoReadableVersionCannot)
{
    for (const VersionCase& c : kDegenerateVersions)
        expectShortfall(c);
}

struct LimitCase
{
    const char* name;
    // Inputs, in the order drawableFrameLimit takes them; zero or less means not reported.
    int viewportWidth, viewportHeight, texture, renderbuffer;
    int width, height;
};

// The viewport bounds each side separately, while texture and renderbuffer bound both: a 2048
// texture under a 16384 viewport gives 2048 by 2048.
TEST(DrawableFrameLimitTest, EachSideIsTheLeastOfTheLimitsOnIt)
{
    const LimitCase cases[] = {
        {"llvmpipe", 16384, 16384, 16384, 16384, 16384, 16384},
        {"the viewport the least", 8192, 4096, 16384, 16384, 8192, 4096},
        {"the texture the least", 16384, 16384, 2048, 16384, 2048, 2048},
        {"the renderbuffer the least", 16384, 16384, 8192, 4096, 4096, 4096},
        {"no renderbuffer asked for", 16384, 8192, 16384, 0, 16384, 8192},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameLimit limit = drawableFrameLimit(c.viewportWidth, c.viewportHeight, c.texture, c.renderbuffer);
        EXPECT_EQ(limit.width, c.width);
        EXPECT_EQ(limit.height, c.height);
    }
}

// A side that no limit bounds stays at INT_MAX: a viewport width of 2048 alone leaves the height
// unbounded.
TEST(DrawableFrameLimitTest, LimitsNotReportedAreLeftOut)
{
    const LimitCase cases[] = {
        {"nothing reported", 0, 0, 0, 0, INT_MAX, INT_MAX},
        {"negative values, as from a failed query", -1, -1, -1, -1, INT_MAX, INT_MAX},
        {"only the texture", 0, 0, 4096, 0, 4096, 4096},
        {"only the viewport's width", 2048, 0, 0, 0, 2048, INT_MAX},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameLimit limit = drawableFrameLimit(c.viewportWidth, c.viewportHeight, c.texture, c.renderbuffer);
        EXPECT_EQ(limit.width, c.width);
        EXPECT_EQ(limit.height, c.height);
    }
}

}  // namespace
