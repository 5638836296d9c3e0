#ifndef TESTS_MEMORY_WRITE_TRACER_H
#define TESTS_MEMORY_WRITE_TRACER_H

#include <cstddef>
#include <functional>
#include <vector>

// Runs a function with a block of memory read-only and logs, in order, the offset of every
// store into it: each store faults, is logged, and is let through once (x86 single-steps it;
// elsewhere a breakpoint stands in for the next instruction until the store has run).
// Works on Linux on x86, arm, aarch64, ppc64 and riscv64; isSupported() tells.
class MemoryWriteTracer
{
public:
    static bool isSupported();

    // Byte offsets from block of the stores that run() made, one entry per faulting store.
    static std::vector<std::size_t> run(void* block, std::size_t size, const std::function<void()>& work);
};

#endif
