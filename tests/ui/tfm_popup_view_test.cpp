/*
 * Checks the popup widget: a fixed 300 by 60 size, staying on top, a bold 12-point title and a
 * bold 10-point text in their colours, and hiding when the controller's time is up.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QPointer>

#include "support/qt_printers.h"
#include "ui/tfm_popup_view.h"

namespace {
TEST(TFM_POPUP_View, BoldTitleAndTextInTheirColoursOnTopAndGoneWhenTimeIsUp) {
    TFM_POPUP popup("[Зал]-Стол 4", "18:30 Через 20 минут  день рождения");
    TFM_POPUP_View view(popup);
    view.show();
    EXPECT_EQ(view.size(), QSize(300, 60));
    EXPECT_TRUE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    const auto* title = view.findChild<QLabel*>("lbl_title");
    const auto* text = view.findChild<QLabel*>("lbl_text");
    EXPECT_EQ(title->text(), "[Зал]-Стол 4");
    EXPECT_EQ(text->text(), "18:30 Через 20 минут  день рождения");
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->font().pointSize(), 12);
    EXPECT_TRUE(title->styleSheet().contains("#466e9b"));
    EXPECT_TRUE(text->font().bold());
    EXPECT_EQ(text->font().pointSize(), 10);
    EXPECT_TRUE(text->styleSheet().contains("#6d6d6d"));
    EXPECT_TRUE(popup.hide_timer().isActive()) << "showing starts the five seconds";
    // Calling the timeout slot stands in for the five seconds passing; the view hides on it.
    popup.time_up();
    EXPECT_FALSE(view.isVisible());
}
}  // namespace
