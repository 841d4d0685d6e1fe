#include <gtest/gtest.h>
#include <QApplication>

#include "data/formats.h"

// The cash screen's window is tested here beside its controller, so the suite runs a GUI application.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    set_format_settings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
