/*
 * Checks the reason scaleShortfall gives when a device pixel ratio and a limit in pixels a side
 * leave a window no pixel, and that it gives "" when they leave one. The reasons are compared word
 * for word, so a change of wording has to be made here too.
 */
#include "window_scale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct ScaleCase
{
    const char* name;
    double ratio;
    int limit;
    const char* shortfall;  // the reason given, or "" where the window can be shown
};

TEST(ScaleShortfallTest, AcceptsEachRatioThatLeavesTheWindowAPixel)
{
    // The boundary belongs to the accepted side: 16384 / 16384 leaves exactly one pixel, where
    // 16384.5 in the next test leaves less.
    const ScaleCase cases[] = {
        {"one", 1.0, 16384, ""},
        {"a fraction", 0.25, 16384, ""},
        {"the limit's own size", 16384.0, 16384, ""},
        {"large, within no limit", 1e9, INT_MAX, ""},
        {"the least positive number", std::numeric_limits<double>::denorm_min(), 1, ""},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scaleShortfall(c.ratio, c.limit), c.shortfall);
    }
}

// Ratios that leave no window to show, each with the words that name it.
TEST(ScaleShortfallTest, NamesTheRatioThatLeavesNoPixel)
{
    // A ratio that is not positive and finite is named as such, even under INT_MAX; the limit
    // appears only in the reasons for usable ratios. Numbers are written without trailing zeros,
    // 1000 and not 1000.000000.
    const ScaleCase cases[] = {
        {"negative", -1.0, 16384, "the device pixel ratio is -1, not a positive number"},
        {"zero", 0.0, 16384, "the device pixel ratio is 0, not a positive number"},
        {"negative zero", -0.0, 16384, "the device pixel ratio is -0, not a positive number"},
        {"not a number", std::nan(""), 16384, "the device pixel ratio is nan, not a positive number"},
        {"infinite", std::numeric_limits<double>::infinity(), INT_MAX,
         "the device pixel ratio is inf, not a positive number"},
        {"just above the limit", 16384.5, 16384,
         "at a device pixel ratio of 16384.5 a window of at most 16384 pixels a side has less than one pixel"},
        {"above a lowered limit", 1000.0, 900,
         "at a device pixel ratio of 1000 a window of at most 900 pixels a side has less than one pixel"},
        {"no pixels to hold at all", 1.0, 0,
         "at a device pixel ratio of 1 a window of at most 0 pixels a side has less than one pixel"},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scaleShortfall(c.ratio, c.limit), c.shortfall);
    }
}

}  // namespace
