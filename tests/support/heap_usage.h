#ifndef TESTS_HEAP_USAGE_H
#define TESTS_HEAP_USAGE_H

// Bytes of the C heap handed out and not yet given back, or -1 where this build cannot tell:
// without glibc's mallinfo2, or under AddressSanitizer, whose allocator malloc's counts never see
// (LeakSanitizer checks for leaks there instead).
long long heapBytesInUse();

// The least growth of the heap in use over five rounds of 20 calls of paint, after a round to warm
// up. A leak in every paint, or in every tenth, grows the heap in every round; an allocation that
// the toolkit or the C library makes once, at a moment of its own, shows in one round at most.
template <typename Paint>
long long leastHeapGrowth(Paint paint)
{
    for (int i = 0; i < 20; ++i)
        paint();
    long long least = -1;
    for (int round = 0; round < 5; ++round) {
        const long long before = heapBytesInUse();
        for (int i = 0; i < 20; ++i)
            paint();
        const long long growth = heapBytesInUse() - before;
        if (least < 0 || growth < least)
            least = growth;
    }
    return least;
}

#endif
