/*
 * Starts the engine once, then hands over to GoogleTest's runner.
 */
#include "pdf/render/PDFEngine.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    quillan::PDFInitializeEngine();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
