#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

/// Runs the statements in a process of their own and fails when they failed there: the end of a game is the end of
/// its process, and no later test of the program may meet it. The process is the test program started anew for
/// this test alone (the "threadsafe" style of death tests), so that a Java VM can start in it.
#define QX_IN_A_PROCESS_OF_ITS_OWN(...)                            \
    do {                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");            \
        EXPECT_EXIT(                                               \
            {                                                      \
                __VA_ARGS__;                                       \
                std::fflush(nullptr);                              \
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0); \
            },                                                     \
            ::testing::ExitedWithCode(0), "");                     \
    } while (false)
