#include "pdf/render/PDFEngine.h"

#include <QApplication>

#include <gtest/gtest.h>

// The main of the Qt layers' test programs.
int main(int argc, char** argv)
{
    // No display: the widgets and dialogs are made on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    quillan::PDFInitializeEngine();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
