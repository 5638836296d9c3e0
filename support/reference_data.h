#ifndef SUPPORT_REFERENCE_DATA_H
#define SUPPORT_REFERENCE_DATA_H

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

// The rows of one "[title]" section of the named file; empty when the file or section is missing.
std::vector<ReferenceRow> readReferenceSection(const std::string& name, const std::string& title, int patternsPerRow);

#endif
