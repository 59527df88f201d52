// Test programs run with an application object, as the program does.
#include <gtest/gtest.h>

#include "app/VRNCreatorApp.h"

CVRNCreatorApp theApp;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
