// The show's maths give the table's bits here: the same test runs in the Windows build (under Wine) and,
// compiled to WebAssembly, in the web build (tests/web/maths).
#include "tests/maths/MathsTable.h"

#include <gtest/gtest.h>

TEST(Maths, GivesTheTablesBitsOnThisSystem) {
    ASSERT_GT(MathsTableSize(), 100u);
    for (const std::string& mismatch : MathsTableMismatches())
        ADD_FAILURE() << mismatch;
}
