/*
 * Both readers share one line-by-line parser, which skips blank and # lines. A missing file, an
 * absent section and a malformed row all give the same empty result.
 */
#include "reference_data.h"

#include <fstream>
#include <sstream>

namespace {

// The rows of the file, or of its section titled section when that is not null.
std::vector<ReferenceRow> readRows(const std::string& name, const std::string* section, int patternsPerRow)
{
    std::ifstream in(std::string(REFERENCE_DIR) + "/" + name);
    std::vector<ReferenceRow> rows;
    std::string line;
    bool inSection = section == nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Reading a sectioned file whole fails, even after rows were collected, rather than
            // mixing its sections.
            if (section == nullptr)
                return {};
            inSection = line == "[" + *section + "]";
            continue;
        }
        if (!inSection)
            continue;
        std::istringstream fields(line);
        ReferenceRow row;
        // The slot is read as decimal before hex takes effect; each row's new stream starts in
        // decimal again.
        fields >> row.slot >> std::hex;
        row.bits.resize(patternsPerRow);
        for (std::uint32_t& pattern : row.bits)
            fields >> pattern;
        // One short or unparsable row discards all rows; extra fields go unnoticed.
        if (!fields)
            return {};
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

std::vector<ReferenceRow> readReference(const std::string& name, int patternsPerRow)
{
    return readRows(name, nullptr, patternsPerRow);
}

std::vector<ReferenceRow> readReferenceSection(const std::string& name, const std::string& title, int patternsPerRow)
{
    return readRows(name, &title, patternsPerRow);
}
