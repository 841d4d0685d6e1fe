/*
 * Runs all Google tests under a QCoreApplication, with Qt's offscreen platform and the program's
 * format settings set first.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "data/formats.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    set_format_settings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
