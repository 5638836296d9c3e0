#ifndef TESTS_OWN_LINES_H
#define TESTS_OWN_LINES_H

#include <string>
#include <vector>

// The lines of the file at path that begin with "program:": the program's own, not Qt's. None
// when the file cannot be read.
std::vector<std::string> linesOfItsOwn(const std::string& path, const std::string& program);

#endif
