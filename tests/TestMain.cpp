#include "app/LeakSuppressions.h"

#include <cstdlib>

#include <gtest/gtest.h>

// Every test runs without a display or a sound card: SDL's dummy drivers and OpenAL's null backend.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
