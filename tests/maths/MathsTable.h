// A table of arguments and the bits the show's maths must give for them on every system.
#ifndef TESTS_MATHS_MATHSTABLE_H
#define TESTS_MATHS_MATHSTABLE_H

#include <cstddef>
#include <string>
#include <vector>

// One line per case whose result differs from the table's ("sin(0x..., 0x0) = 0x..., expected 0x...").
std::vector<std::string> MathsTableMismatches();
size_t MathsTableSize();

#endif
