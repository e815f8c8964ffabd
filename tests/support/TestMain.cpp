// The test programs' main: every test runs offscreen with silent audio and knows the run directory.
#include "platform/Environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Set here rather than through CTest so a test run by hand behaves the same; the caller can override.
    SetEnvironmentValue("SDL_VIDEODRIVER", "offscreen", false);
    SetEnvironmentValue("SDL_AUDIODRIVER", "dummy", false);
    SetEnvironmentValue("VELLUM_RUN_DIR", VELLUM_RUN_DIR, false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
