#ifndef TESTS_REFERENCE_DATA_H
#define TESTS_REFERENCE_DATA_H

#include <cstdint>
#include <string>
#include <vector>

// One line of a file written by reference/make_reference.py: a slot and its float32 bit patterns.
struct ReferenceRow
{
    int slot;
    std::vector<std::uint32_t> bits;
};

// Reads every row of the named file in reference/; an empty result means the file was unreadable.
std::vector<ReferenceRow> readReference(const std::string& name, int patternsPerRow);

#endif
