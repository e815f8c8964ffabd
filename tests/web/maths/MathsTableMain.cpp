// The maths table's check as a program of its own: prints each case that differs, exits 1 if any does.
#include "tests/maths/MathsTable.h"

#include <cstdio>

int main() {
    const std::vector<std::string> mismatches = MathsTableMismatches();
    for (const std::string& mismatch : mismatches)
        std::printf("%s\n", mismatch.c_str());
    std::printf("%zu of %zu cases as the table has them\n", MathsTableSize() - mismatches.size(),
                MathsTableSize());
    return mismatches.empty() ? 0 : 1;
}
