#include <gtest/gtest.h>
#include <QApplication>

#include "data/formats.h"

// The payment windows are tested here beside their controllers, so the suite runs a GUI application.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    set_format_settings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
