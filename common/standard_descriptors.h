#ifndef COMMON_STANDARD_DESCRIPTORS_H
#define COMMON_STANDARD_DESCRIPTORS_H

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, lowest first. Otherwise the
// next file the process opens, the X connection among them, would take a closed one's number, and
// whatever is meant for standard error would be written into it. Call it first thing in main.
// Where /dev/null cannot be opened, the descriptors stay as they are.
void openClosedStandardDescriptors();

#endif
