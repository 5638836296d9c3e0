#include "heap_usage.h"

#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_USAGE_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_USAGE_UNDER_ASAN 1
#endif

#if defined(__GLIBC__) && !defined(HEAP_USAGE_UNDER_ASAN)
#include <malloc.h>
#endif

long long heapBytesInUse()
{
#if defined(__GLIBC__) && !defined(HEAP_USAGE_UNDER_ASAN) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    // Small blocks and mapped ones are counted apart; both are in use.
    return static_cast<long long>(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}
