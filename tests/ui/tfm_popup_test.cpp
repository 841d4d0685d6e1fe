/*
 * Tests how popups are stacked on screen and when a popup hides. popup_stack gives each popup a
 * 300 by 60 rectangle at the right edge of the screen. Each new popup sits 60 pixels above the
 * last, and the stack starts again at the bottom once every popup has been released. TFM_POPUP
 * starts a five-second single-shot timer on showing and emits expired when the timer runs out.
 */
#include <gtest/gtest.h>
#include <QRect>

#include "ui/tfm_popup.h"

namespace {
// Places count popups in a row and returns their top edges. It also checks that each one is 300 by
// 60 and right-aligned, for example left = 1366 - 300 = 1066.
std::vector<int> tops(popup_stack& stack, const QRect& screen, int count) {
    std::vector<int> result;
    for (int i = 0; i < count; ++i) {
        const QRect placed = stack.place(screen);
        EXPECT_EQ(placed.size(), QSize(300, 60));
        EXPECT_EQ(placed.left(), screen.x() + screen.width() - 300);
        result.push_back(placed.top());
    }
    return result;
}

TEST(popup_stack, StacksUpwardsFromTheBottomAndStartsAgainBelow180) {
    popup_stack stack;
    // 768 high: the first sits on 718 (50 above the bottom); 178 would be above 180, so the ninth
    // starts again from the bottom.
    EXPECT_EQ(tops(stack, QRect(0, 0, 1366, 768), 10),
              (std::vector<int>{658, 598, 538, 478, 418, 358, 298, 238, 658, 598}));
}

TEST(popup_stack, FollowsTheMainScreensPlace) {
    popup_stack stack;
    // The screen starts 20 pixels down, so 198 is above its 180 and the ninth starts again.
    EXPECT_EQ(tops(stack, QRect(100, 20, 1024, 768), 9),
              (std::vector<int>{678, 618, 558, 498, 438, 378, 318, 258, 678}));
    // The tenth placement follows the ninth at 678, so it lands 60 higher at 618; 100 + 1024 - 300
    // gives its left edge, 824.
    EXPECT_EQ(stack.place(QRect(100, 20, 1024, 768)).topLeft(), QPoint(824, 618));
}

TEST(popup_stack, StartsFromTheBottomOnceEveryPopupHasHidden) {
    popup_stack stack;
    const QRect screen(0, 0, 1024, 768);
    tops(stack, screen, 2);
    stack.release();
    // While any popup is still open the stack keeps climbing, so the third lands at 538, not in
    // the freed slot at 598.
    EXPECT_EQ(stack.place(screen).top(), 538) << "one is still shown";
    stack.release();
    stack.release();
    EXPECT_EQ(stack.open(), 0);
    // With no popups open, the next one goes back to the bottom slot, 768 - 50 - 60 = 658.
    EXPECT_EQ(stack.place(screen).top(), 658);
    stack.release();
    stack.release();
    EXPECT_EQ(stack.open(), 0) << "a stray release does not go below zero";
}

TEST(TFM_POPUP, HidesFiveSecondsAfterShowing) {
    TFM_POPUP popup("Время вышло!", "Бильярд 1");
    int expired = 0;
    QObject::connect(&popup, &TFM_POPUP::expired, [&] { ++expired; });
    EXPECT_FALSE(popup.hide_timer().isActive());
    // The timer starts on showing, not on construction.
    popup.shown();
    EXPECT_TRUE(popup.hide_timer().isActive());
    EXPECT_EQ(popup.hide_timer().interval(), 5000);
    EXPECT_TRUE(popup.hide_timer().isSingleShot());
    // Calling the timeout slot directly emits expired once and leaves the single-shot timer
    // stopped.
    popup.time_up();
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(popup.hide_timer().isActive());
}
}  // namespace
