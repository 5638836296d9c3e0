#ifndef TESTS_TABLE_BITS_H
#define TESTS_TABLE_BITS_H

#include "float_bits.h"
#include "reference_data.h"

#include <cstdint>
#include <vector>

// The whole table that reference rows describe: size slots, those the rows leave out all zero.
inline std::vector<SlotBits> expandReference(const std::vector<ReferenceRow>& rows, int size)
{
    std::vector<SlotBits> table(size_t(size), SlotBits{0, 0, 0});
    for (const ReferenceRow& row : rows)
        table[size_t(row.slot)] = {row.bits[0], row.bits[1], row.bits[2]};
    return table;
}

// Counts the slots of table whose bits differ from expected, which is as long as the table, and
// names the first five with both sets of bits.
template <typename Vector>
int tableDifferences(const Vector* table, const std::vector<SlotBits>& expected)
{
    int count = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const SlotBits holds = slotBitsOf(table[i]);
        if (holds != expected[i] && ++count <= 5)
            ADD_FAILURE() << "slot " << i << ": expected " << hexBits({expected[i][0], expected[i][1], expected[i][2]})
                          << ", holds " << hexBits({holds[0], holds[1], holds[2]});
    }
    return count;
}

#endif
