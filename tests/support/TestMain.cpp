// The test programs' main: every test runs offscreen with silent audio and knows the run directory.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Set here rather than through CTest so a test run by hand behaves the same; the caller can override.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VELLUM_RUN_DIR", VELLUM_RUN_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
