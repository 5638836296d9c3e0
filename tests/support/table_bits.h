#ifndef TESTS_TABLE_BITS_H
#define TESTS_TABLE_BITS_H

#include "float_bits.h"
#include "reference_data.h"

#include <cstdint>
#include <vector>

// The whole table that reference rows describe: size slots, those the rows leave out all zero.
inline std::vector<Bits3> expandReference(const std::vector<ReferenceRow>& rows, int size)
{
    std::vector<Bits3> table(size_t(size), Bits3{0, 0, 0});
    for (const ReferenceRow& row : rows)
        table[size_t(row.slot)] = Bits3{row.bits[0], row.bits[1], row.bits[2]};
    return table;
}

// Counts the slots of table whose bits differ from expected, which is as long as the table, and
// names the first five with both sets of bits.
template <typename Vector>
int tableDifferences(const Vector* table, const std::vector<Bits3>& expected)
{
    int count = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Bits3 holds = bits3Of(table[i]);
        if (holds != expected[i] && ++count <= 5)
            ADD_FAILURE() << "slot " << i << ": expected " << hexBits(expected[i])
                          << ", holds " << hexBits(holds);
    }
    return count;
}

#endif
