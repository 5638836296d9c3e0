#ifndef TESTS_HEAP_USAGE_H
#define TESTS_HEAP_USAGE_H

// Bytes of the C heap handed out and not yet given back, or -1 where this build cannot tell:
// without glibc's mallinfo2, or under AddressSanitizer, whose allocator malloc's counts never see
// (LeakSanitizer checks for leaks there instead).
long long heapBytesInUse();

#endif
