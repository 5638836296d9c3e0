#ifndef BENCH_X_DISPLAY_H
#define BENCH_X_DISPLAY_H

#include <string>

// Empty when an X display can be opened; else why not. Qt aborts the process when it cannot
// reach one, so the rows that need a display ask first.
std::string whyNoDisplay();

#endif
