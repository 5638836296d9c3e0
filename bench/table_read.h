#ifndef BENCH_TABLE_READ_H
#define BENCH_TABLE_READ_H

#include <cstdint>

// The floor of the paint's own work: one read of normalTable, which every paint must do, with every
// word ORed into one so that no word can be skipped. Two forms, since neither is the fastest with
// every compiler; the floor is the faster of the two in each round.

#if defined(__AVX2__)
typedef std::uint32_t TableWords __attribute__((vector_size(32)));
#else
typedef std::uint32_t TableWords __attribute__((vector_size(16)));
#endif

// A plain loop over the 32-bit words, in the form each compiler turns into its fastest code.
std::uint32_t readTablePlain();

// The widest vector words the build has, with four accumulators: GCC at -O2 does not vectorise
// the plain loop.
TableWords readTableWide();

#endif
