#ifndef BENCH_TABLE_READ_H
#define BENCH_TABLE_READ_H

#include <cstdint>
#include <vector>

// The floor of the paint's own work: one read of normalTable, which every paint must do, with every
// word ORed into one so that no word can be skipped. Several forms, since none is the fastest with
// every compiler and CPU; the floor is the fastest of them in each round.
struct TableRead
{
    // Its name in the counters, and in the report.
    const char* key;
    const char* name;
    std::uint32_t (*read)();
    // The fewest lanes of 32 bits a path of lineEnds must have to be held to it, for a read in
    // wider words than the build's (8 for AVX2 words, 16 for AVX-512 words); 0 for every path.
    int fewestLanes;
};

// Every form this CPU runs: a plain loop, the build's widest vector words, and AVX2 and AVX-512
// words where the CPU has them, so that a kernel is never held to a narrower read than it could
// do itself.
const std::vector<TableRead>& tableReads();

// The build's widest vector words, with four accumulators: GCC at -O2 does not vectorise a plain loop.
std::uint32_t readTableWide();

#endif
