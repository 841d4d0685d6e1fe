/*
 * Checks that TFM_MAIN_View shows the synchronisation progress bar and stage label only while a
 * run is on, while TFM_MAIN's calls drive what it shows: updateStatus starts or ends a run,
 * show_sync_stage and show_last_sync set the texts. It also checks that sync_ended puts the main
 * timer back to 600000 ms.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QProgressBar>

#include "app/tfm_main.h"
#include "app/tfm_main_view.h"
#include "support/db_fixture.h"

namespace {

// Adds nothing to ProgramTest; it only names the suite.
class MainScreenSyncDisplay : public ProgramTest {};

TEST_F(MainScreenSyncDisplay, ProgressShowsOnlyWhileARunExists) {
    ap_config_struct config;
    TFM_MAIN screen(state, config, main_screen_services{});
    TFM_MAIN_View view(screen);
    view.resize(1366, 768);
    view.show();
    auto* bar = view.findChild<QProgressBar*>("pb_sync");
    auto* stage = view.findChild<QLabel*>("lbl_pb");
    auto* last_sync = view.findChild<QLabel*>("lbl_last_sync");
    // One combined ASSERT stops the test before any of the three lookups is dereferenced as null.
    ASSERT_TRUE(bar && stage && last_sync);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(stage->isHidden());

    // progress_value is set to 40 beforehand, yet updateStatus(true) must leave the bar at 0, so a
    // new run always restarts from zero.
    screen.progress_value = 40;
    screen.updateStatus(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 0) << "a new run starts the bar from the beginning";
    EXPECT_TRUE(stage->isVisible());
    EXPECT_EQ(stage->text(), "Синхронизация");
    // tmr_pb runs only during a run and must be stopped again when it ends.
    EXPECT_TRUE(screen.tmr_pb.isActive());

    screen.show_sync_stage("Получение данных");
    EXPECT_EQ(stage->text(), "Получение данных");
    // The text with its CR LF pairs and padding must reach the label unchanged.
    const QString text = "  Данные получены:    НЕ ПОЛУЧЕНО\r\n  Данные отправлены: НЕТ ДАННЫХ\r\n";
    screen.show_last_sync(text);
    EXPECT_EQ(last_sync->text(), text);

    // Ending the run hides both widgets and stops tmr_pb, but leaves the last-sync text in place.
    screen.updateStatus(false);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(stage->isHidden());
    EXPECT_FALSE(screen.tmr_pb.isActive());
    EXPECT_EQ(last_sync->text(), text) << "the last synchronisation stays shown";
}

TEST_F(MainScreenSyncDisplay, EndOfARunRestoresTheRegularPeriod) {
    ap_config_struct config;
    TFM_MAIN screen(state, config, main_screen_services{});
    // Started at 1000 ms, as during retries; sync_ended must restore 600000 ms (ten minutes) and
    // keep the timer running.
    screen.Timer.setInterval(1000);
    screen.Timer.start();
    screen.sync_ended();
    EXPECT_EQ(screen.Timer.interval(), 600000);
    EXPECT_TRUE(screen.Timer.isActive());
}

}  // namespace
