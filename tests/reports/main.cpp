#include <gtest/gtest.h>
#include <QApplication>

#include "data/formats.h"

// Reports need fonts, hence the GUI application object.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    set_format_settings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
