// The rows that launch programs: process start to the end of the first frame on screen.
#include "benchmarks.h"
#include "launched_program.h"
#include "rounds.h"
#include "x_display.h"

#include <string>
#include <vector>

namespace {

// Launches per program. On a shared machine one launch's time spreads by a fifth either way, and
// it takes about 150 rounds to keep the ratios of two runs within 3 % of each other.
const int kLaunches = 151;

// One launch to the end of its first frame: the preloaded hook ends the process there. False when
// the program failed or did not get there within a minute.
TimedJob launchOf(const std::string& program, const std::vector<std::string>& arguments, const std::string& driver)
{
    return {[program, arguments, driver] {
                LaunchedProgram run(program, arguments, {"LD_PRELOAD=" FIRST_FRAME_EXIT_PATH, "GALLIUM_DRIVER=" + driver});
                return run.waitForExit(60000) == 0;
            },
            {}};
}

// The viewer against the clearing window, and against that window when it also draws one line.
void startUpRows(const std::string& driver, Outcome& outcome)
{
    outcome.error = whyNoDisplay();
    if (!outcome.error.empty())
        return;
    const Rounds rounds = timeInRounds({launchOf(ORBELLE_PATH, {}, driver), launchOf(EMPTY_GL_WINDOW_PATH, {}, driver),
                                        launchOf(EMPTY_GL_WINDOW_PATH, {"--one-line"}, driver)},
                                       kLaunches, 1);
    if (rounds.failedRounds > 0)
        outcome.notes.push_back(std::to_string(rounds.failedRounds) + " of " + std::to_string(kLaunches) +
                                " rounds left out: a launch in them reached no first frame");
    if (rounds.seconds[0].empty()) {
        outcome.error = "no launch reached its first frame";
        return;
    }
    const std::vector<double> viewer = scaled(rounds.seconds[0], 1e3);
    const std::vector<double> clearing = scaled(rounds.seconds[1], 1e3);
    const std::vector<double> oneLine = scaled(rounds.seconds[2], 1e3);
    outcome.figures.push_back(heldFigure("start_up", "3. start to first frame, " + driver, "ms", viewer, clearing, 1.05));
    outcome.figures.push_back(
        gapFigure("start_up_after_one_line", "3. " + driver + ": viewer / window that draws one line", "ms", viewer,
                  oneLine));
    outcome.figures.push_back(
        gapFigure("one_line", "3. " + driver + ": one-line window / clearing window", "ms", oneLine, clearing));
    outcome.floors.push_back({"clearing_window", "3. clearing window, " + driver, "ms", median(clearing)});
    outcome.floors.push_back(
        {"one_line_window", "3. window that also draws one line, " + driver, "ms", median(oneLine)});
}

}  // namespace

void addStartUpRows(Report& report)
{
    // llvmpipe compiles code for the first lines it draws, which the clearing window never does;
    // softpipe compiles nothing, so there the difference is the viewer's own start-up.
    for (const std::string driver : {"llvmpipe", "softpipe"})
        report.add("BM_StartUp/" + driver, [driver](Outcome& outcome) { startUpRows(driver, outcome); });
}
