#ifndef TESTS_MEMORY_WRITE_TRACER_H
#define TESTS_MEMORY_WRITE_TRACER_H

#include <cstddef>
#include <functional>
#include <vector>

// Runs a function with a block of memory read-only and logs, in order, the offset of every
// store into it: each store faults, is let through once by single-stepping, and is logged.
// Works on x86 Linux only (32 and 64 bits), whose trap flag single-steps from a signal handler;
// isSupported() tells.
class MemoryWriteTracer
{
public:
    static bool isSupported();

    // Byte offsets from block of the stores that run() made, one entry per faulting store.
    static std::vector<std::size_t> run(void* block, std::size_t size, const std::function<void()>& work);
};

#endif
