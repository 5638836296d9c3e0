/*
 * Parses reference rows, each a decimal slot followed by patternsPerRow hexadecimal words,
 * skipping empty lines and those starting with '#'.
 */
#include "reference_data.h"

#include <fstream>
#include <sstream>

std::vector<ReferenceRow> readReference(const std::string& name, int patternsPerRow)
{
    std::ifstream in(std::string(REFERENCE_DIR) + "/" + name);
    std::vector<ReferenceRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        ReferenceRow row;
        fields >> row.slot >> std::hex;
        row.bits.resize(patternsPerRow);
        for (std::uint32_t& pattern : row.bits)
            fields >> pattern;
        // One short or malformed row empties the whole result; extra fields pass unnoticed.
        if (!fields)
            return {};
        rows.push_back(row);
    }
    return rows;
}
