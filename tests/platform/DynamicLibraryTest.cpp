// Libraries load by name beside the program or in the working directory, ignoring letter case.
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

TEST(DynamicLibrary, FindsLibrariesByNameIgnoringCaseAndRefusesPaths) {
    char pattern[] = "/tmp/vellum-dl-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    // A copy of a system library under a mixed-case name stands in for a plug-in.
    const std::string copy =
        "cp \"$(find /usr/lib /lib -name 'libm.so.6' | head -n 1)\" '" + dir + "/MixedCase.so'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);

    void* library = LoadDynamicLibrary("mixedCASE");
    ASSERT_NE(library, nullptr) << DynamicLibraryLastError();
    EXPECT_NE(GetLibrarySymbol(library, "cos"), nullptr);
    EXPECT_EQ(GetLibrarySymbol(library, "no_such_symbol"), nullptr);
    EXPECT_NE(DynamicLibraryLastError().find("no_such_symbol"), std::string::npos);

    EXPECT_EQ(LoadDynamicLibrary("absent"), nullptr);
    EXPECT_NE(DynamicLibraryLastError().find("absent.so"), std::string::npos);
    EXPECT_EQ(LoadDynamicLibrary("../" + dir.substr(dir.rfind('/') + 1) + "/MixedCase"), nullptr);

    ASSERT_EQ(chdir(previous), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}
