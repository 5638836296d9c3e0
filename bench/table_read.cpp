/*
 * Each form walks normalTable from end to end and returns the OR of its 32-bit words, so all give
 * the same result and differ in how they load it. The vector forms share one template,
 * instantiated for the build's own width and for wider instruction sets, which join the list only
 * after a check of the CPU. tableReads builds that list on its first call and returns the same one
 * afterwards, so indices into it stay valid.
 */
#include "table_read.h"

#include "noise.h"

#include <cstddef>
#include <cstring>

namespace {

std::uint32_t readTablePlain()
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(normalTable);
    std::uint32_t any = 0;
    for (size_t i = 0; i < sizeof normalTable; i += sizeof any) {
        std::uint32_t word;
        // memcpy reads the table's bytes as an integer without breaking the aliasing rules.
        std::memcpy(&word, bytes + i, sizeof word);
        any |= word;
    }
    return any;
}

// Four accumulators of Words.
// Inlined into each caller, so that the AVX2 caller's copy is compiled for AVX2.
template <typename Words>
inline __attribute__((always_inline)) std::uint32_t readTableIn()
{
    // The loop has no tail for leftover bytes: with 32-byte words each step loads 128, and a table
    // of another multiple would be read past its end.
    static_assert(sizeof normalTable % (4 * sizeof(Words)) == 0, "the table splits into groups of four words");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(normalTable);
    Words a = {}, b = {}, c = {}, d = {};
    for (size_t i = 0; i < sizeof normalTable; i += 4 * sizeof(Words)) {
        // One named word a load: GCC copies an array of four through the stack first.
        Words w0, w1, w2, w3;
        std::memcpy(&w0, bytes + i, sizeof w0);
        std::memcpy(&w1, bytes + i + sizeof(Words), sizeof w1);
        std::memcpy(&w2, bytes + i + 2 * sizeof(Words), sizeof w2);
        std::memcpy(&w3, bytes + i + 3 * sizeof(Words), sizeof w3);
        a |= w0;
        b |= w1;
        c |= w2;
        d |= w3;
    }
    const Words all = (a | b) | (c | d);
    std::uint32_t any = 0;
    for (size_t lane = 0; lane < sizeof all / sizeof all[0]; ++lane)
        any |= all[lane];
    return any;
}

#if defined(__AVX512F__)
// Chosen by what the build targets, not by the CPU it runs on.
typedef std::uint32_t BuildWords __attribute__((vector_size(64)));
#elif defined(__AVX2__)
typedef std::uint32_t BuildWords __attribute__((vector_size(32)));
#else
typedef std::uint32_t BuildWords __attribute__((vector_size(16)));
#endif

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX2__)
typedef std::uint32_t Avx2Words __attribute__((vector_size(32)));

// To be called only once the CPU is known to have AVX2, as it would otherwise hit an illegal
// instruction.
__attribute__((target("avx2"))) std::uint32_t readTableAvx2()
{
    return readTableIn<Avx2Words>();
}
#endif

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX512F__)
typedef std::uint32_t Avx512Words __attribute__((vector_size(64)));

__attribute__((target("avx512f"))) std::uint32_t readTableAvx512()
{
    return readTableIn<Avx512Words>();
}
#endif

std::vector<TableRead> supportedReads()
{
    std::vector<TableRead> reads = {{"plain", "a plain loop", readTablePlain, 0},
                                     {"widest", "the build's widest words", readTableWide, 0}};
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX2__)
    // Compiled out when the build targets AVX2 itself, because the widest form then already uses
    // words at least this wide.
    if (__builtin_cpu_supports("avx2"))
        reads.push_back({"avx2", "AVX2 words", readTableAvx2, 8});
#endif
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX512F__)
    if (__builtin_cpu_supports("avx512f"))
        reads.push_back({"avx512", "AVX-512 words", readTableAvx512, 16});
#endif
    return reads;
}

}  // namespace

std::uint32_t readTableWide()
{
    return readTableIn<BuildWords>();
}

const std::vector<TableRead>& tableReads()
{
    static const std::vector<TableRead> reads = supportedReads();
    return reads;
}
