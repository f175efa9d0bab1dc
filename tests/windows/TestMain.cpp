// The main of the tests built for Windows: GoogleTest's, with the standard
// output in binary mode so that CTest reads the test list without CR LF.
#include "platform/ProgramStart.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    platform::UseBinaryStandardOutput();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
