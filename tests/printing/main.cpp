#include <gtest/gtest.h>
#include <QApplication>

// Reports need fonts, hence the GUI application object; the preview needs widgets.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
