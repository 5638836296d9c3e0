#include "table_read.h"

#include "noise.h"

#include <cstddef>
#include <cstring>

std::uint32_t readTablePlain()
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(normalTable);
    std::uint32_t any = 0;
    for (size_t i = 0; i < sizeof normalTable; i += sizeof any) {
        std::uint32_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        any |= word;
    }
    return any;
}

TableWords readTableWide()
{
    static_assert(sizeof normalTable % (4 * sizeof(TableWords)) == 0, "the table splits into groups of four words");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(normalTable);
    TableWords a = {}, b = {}, c = {}, d = {};
    // One load a word: GCC copies an array of four through the stack first.
    auto load = [bytes](size_t offset) {
        TableWords w;
        std::memcpy(&w, bytes + offset, sizeof w);
        return w;
    };
    for (size_t i = 0; i < sizeof normalTable; i += 4 * sizeof(TableWords)) {
        a |= load(i);
        b |= load(i + sizeof(TableWords));
        c |= load(i + 2 * sizeof(TableWords));
        d |= load(i + 3 * sizeof(TableWords));
    }
    return (a | b) | (c | d);
}
