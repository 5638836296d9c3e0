#include "launched_program.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kTimeoutMs = 60000;
const int kResizesPerRound = 10;

// AddressSanitizer keeps freed memory in quarantine, so resident size says nothing there; its
// leak check covers that build instead.
#if defined(__SANITIZE_ADDRESS__)
const bool kResidentSizeIsMeaningful = false;
#else
const bool kResidentSizeIsMeaningful = true;
#endif

// What one paint of each program must send, as the preloaded counter writes it.
const std::string kViewerPaint = "gl 2046 2046 4092";
const std::string kSketchPaint =
    "qt Hello@20,20 1:100,100-175,220 1:175,220-250,100 1:250,100-100,100"
    " 1:100,100-64,64 1:175,220-175,270 1:250,100-285,64";

struct Program
{
    const char* name;
    const char* path;
    std::string paint;
};

const Program kPrograms[] = {
    {"orbelle", ORBELLE_PATH, kViewerPaint},
    {"trivane", TRIVANE_PATH, kSketchPaint},
};

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One run of a program in a real window, with the paint counter preloaded.
class CountedRun
{
public:
    CountedRun(const Program& program, const std::vector<std::string>& arguments)
        : summary_(std::string(::testing::TempDir()) + "paints-" + program.name + "-" + std::to_string(getpid())),
          process_(program.path, arguments,
                   {"LD_PRELOAD=" PAINT_COUNTER_PATH, "PAINT_COUNTER_OUT=" + summary_, sanitizerOptions(),
                    // glibc otherwise raises its mmap threshold as the driver frees frame-sized
                    // buffers, and the heap then grows by fragments that are no leak.
                    "MALLOC_MMAP_THRESHOLD_=131072"})
    {
        std::remove(summary_.c_str());
        if (probe_.isConnected() && process_.pid() > 0)
            window_ = probe_.waitForWindowOf(process_.pid(), kTimeoutMs);
    }

    ~CountedRun() { std::remove(summary_.c_str()); }

    // Whether the program showed its window; says why not otherwise.
    ::testing::AssertionResult hasWindow() const
    {
        if (window_ != 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no window: the X display is " << (probe_.isConnected() ? "" : "not ")
                                             << "open, the program's pid is " << process_.pid();
    }
    QImage steadyFrame() { return probe_.waitForSteadyFrame(window_, kTimeoutMs); }
    void resize(int width, int height) { probe_.resize(window_, width, height); }
    long residentKiB() const { return process_.residentKiB(); }

    // Closes the window as a window manager would; the exit status, or -1 on a timeout.
    int close()
    {
        probe_.requestClose(window_);
        return process_.waitForExit(kTimeoutMs);
    }

    // One line per paint; read after close().
    std::vector<std::string> paints() const { return readLines(summary_); }

private:
    // A preloaded library comes before the sanitizer runtime, which must not object to that.
    static std::string sanitizerOptions()
    {
        const char* options = std::getenv("ASAN_OPTIONS");
        return std::string("ASAN_OPTIONS=") + (options ? std::string(options) + ":" : "") + "verify_asan_link_order=0";
    }

    std::string summary_;
    WindowProbe probe_;
    LaunchedProgram process_;
    XWindow window_ = 0;
};

void expectEveryPaintWhole(const std::vector<std::string>& paints, const std::string& whole)
{
    int broken = 0;
    for (size_t i = 0; i < paints.size(); ++i)
        if (paints[i] != whole && ++broken <= 3)
            ADD_FAILURE() << "paint " << i << " sent: " << paints[i];
    EXPECT_EQ(broken, 0) << "of " << paints.size() << " paints";
}

TEST(RepaintStormTest, EveryPaintIsWholeAndMemoryStaysFlat)
{
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        CountedRun run(program, {});
        ASSERT_TRUE(run.hasWindow());
        ASSERT_FALSE(run.steadyFrame().isNull());

        // Twenty sizes in turn: after the warm-up every buffer size the driver needs has existed.
        // Qt folds resizes that arrive together into one paint, so every tenth resize waits for
        // a steady frame; rounds end at sizes that alternate, so each round paints at least once.
        int rounds = 0;
        auto storm = [&run, &rounds](int resizes) {
            for (int i = 1; i <= resizes; ++i) {
                run.resize(200 + 25 * (i % 20), 150 + 20 * (i * 7 % 20));
                usleep(4000);
                if (i % kResizesPerRound == 0) {
                    if (run.steadyFrame().isNull())
                        return false;
                    ++rounds;
                }
            }
            return true;
        };
        ASSERT_TRUE(storm(100)) << "warm-up";

        // Two storms: a leak grows the heap in each, while a one-off allocation (a driver cache,
        // a buffer for a size a window manager chose) grows it in one only.
        const long warmKiB = run.residentKiB();
        ASSERT_TRUE(storm(300));
        const long middleKiB = run.residentKiB();
        ASSERT_TRUE(storm(300));
        const long afterKiB = run.residentKiB();
        const long leastGrowthKiB = std::min(middleKiB - warmKiB, afterKiB - middleKiB);
        if (kResidentSizeIsMeaningful) {
            EXPECT_LT(leastGrowthKiB, 2048) << "resident KiB after warm-up " << warmKiB << ", after one storm "
                                             << middleKiB << ", after two " << afterKiB;
        }

        EXPECT_EQ(run.close(), 0);
        const std::vector<std::string> paints = run.paints();
        std::printf("%s: %zu paints, resident size %ld KiB after warm-up, %+ld and %+ld KiB after each storm\n",
                    program.name, paints.size(), warmKiB, middleKiB - warmKiB, afterKiB - middleKiB);
        EXPECT_GE(paints.size(), size_t(rounds)) << "the resizes must cause repaints";
        expectEveryPaintWhole(paints, program.paint);
    }
}

TEST(OddCommandLineTest, ArgumentsGoToQtAndThePictureStaysTheSame)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"unknown options", {"--no-such-option", "-x", "--", "-", "file-that-does-not-exist"}},
        {"a Qt option with a bad value", {"-style", "no-such-style"}},
        {"a Qt geometry that does not parse", {"-qwindowgeometry", "not-a-geometry"}},
        {"not valid UTF-8", {"\xff\xfe\x80 \xc3\x28", "-\xe2\x82"}},
        {"a 100 kB argument", {std::string(100 * 1024, 'a')}},
    };
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        CountedRun plain(program, {});
        ASSERT_TRUE(plain.hasWindow());
        const QImage baseline = plain.steadyFrame();
        ASSERT_FALSE(baseline.isNull());
        EXPECT_EQ(plain.close(), 0);

        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CountedRun run(program, c.arguments);
            ASSERT_TRUE(run.hasWindow());
            EXPECT_TRUE(run.steadyFrame() == baseline) << "the picture changed";
            EXPECT_EQ(run.close(), 0);
            const std::vector<std::string> paints = run.paints();
            EXPECT_FALSE(paints.empty());
            expectEveryPaintWhole(paints, program.paint);
        }
    }
}

}  // namespace
