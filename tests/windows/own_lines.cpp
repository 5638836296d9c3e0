/*
 * Filters a captured error file down to one program's messages.
 */
#include "own_lines.h"

#include <fstream>

std::vector<std::string> linesOfItsOwn(const std::string& path, const std::string& program)
{
    std::ifstream error(path);
    std::vector<std::string> ours;
    // Given position 0, rfind can match only at the line's start.
    for (std::string line; std::getline(error, line);)
        if (line.rfind(program + ":", 0) == 0)
            ours.push_back(line);
    return ours;
}
