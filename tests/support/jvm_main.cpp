// The main function of the test programs that start a Java VM: their tests run on a thread that the VM sees as the
// game's GL thread, inside a native method of a class of the game's loader.
#include <gmock/gmock.h>

#include "support/jvm.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    // Listing the tests needs no VM.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    return quellix::runTestsOnGameThread([] { return RUN_ALL_TESTS(); });
}
