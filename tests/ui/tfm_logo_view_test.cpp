/*
 * Checks the frameless splash view: it stays hidden until the first status line, shows each new
 * line in place of the last, and hides when the splash is hidden.
 */
#include <gtest/gtest.h>
#include <QLabel>

#include "support/qt_printers.h"
#include "ui/tfm_logo_view.h"

namespace {
TEST(TFM_LOGO_View, ShowsEachStatusLineAndHides) {
    TFM_LOGO splash;
    TFM_LOGO_View view(splash);
    // Building the view alone does not show it; the first show_status call does.
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(view.windowFlags() & Qt::FramelessWindowHint);
    splash.show_status("Подключение к базе...");
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.findChild<QLabel*>("lbl_status")->text(), "Подключение к базе...");
    splash.show_status("Авторизация в облаке...");
    EXPECT_EQ(view.findChild<QLabel*>("lbl_status")->text(), "Авторизация в облаке...");
    splash.hide();
    EXPECT_FALSE(view.isVisible());
}
}  // namespace
