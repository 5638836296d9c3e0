#ifndef COMMON_STANDARD_DESCRIPTORS_H
#define COMMON_STANDARD_DESCRIPTORS_H

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, lowest first. Otherwise the
// next file the process opens, the X connection among them, would take a closed one's number, and
// whatever is meant for standard error would be written into it. Call it first thing in main.
// Where /dev/null cannot be opened, the descriptors stay as they are.
void openClosedStandardDescriptors();

// A write to a pipe whose reader has gone raises SIGPIPE, which ends the process: a window would
// vanish because whoever read its standard error went away. Ignored, such a write fails with
// EPIPE and is dropped. A lost X connection still ends the program, through Qt's own check of the
// connection (status 1). Call it first thing in main.
void dropWritesToBrokenPipes();

#endif
