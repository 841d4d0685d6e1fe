/*
 * Tests the support screen, which lists three remote-help tools and starts the chosen one from a
 * given folder through an injected starter. `start_tool` passes the tool's full path to the
 * starter only when that file exists, and otherwise shows a "not installed" message. When the
 * starter reports failure it shows a "could not start" message. The view test checks that each
 * tool gets a button named `btn_tool_<index>` and that clicking one starts that tool.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/tfm_support_main.h"
#include "support/scripted_dialogs.h"

namespace {
TEST(SupportScreen, StartsAnInstalledToolAndSaysWhenOneIsMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only the second tool's file is created, and it is empty; existence alone counts as
    // installed.
    QFile installed(dir.path() + "/ammy.exe");
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.close();
    ScriptedDialogs dialogs;
    QStringList started;
    // Controls what the injected starter reports, so the failure message can be produced later
    // without touching the file.
    bool starts = true;
    TFM_SUPPORT_MAIN support(dir.path(), [&](const QString& path) {
        started << path;
        return starts;
    });
    ASSERT_EQ(TFM_SUPPORT_MAIN::tools().size(), 3);
    EXPECT_EQ(TFM_SUPPORT_MAIN::tools()[0].caption, "TeamViewerQS (Тимвивер)");
    EXPECT_EQ(TFM_SUPPORT_MAIN::tools()[1].caption, "Ammy (Эмми)");
    EXPECT_EQ(TFM_SUPPORT_MAIN::tools()[2].caption, "Supremo (Супремо)");

    support.start_tool(1);
    EXPECT_EQ(started, QStringList{dir.path() + "/ammy.exe"});
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Index 0 has no file in the folder, so the starter is not called and only the message
    // appears.
    support.start_tool(0);  // not installed: nothing is started
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(dialogs.shown().last(), "Программа TeamViewerQS.exe не установлена на этом рабочем месте");

    // The file is present now, but the starter reports failure.
    starts = false;
    support.start_tool(1);
    EXPECT_EQ(dialogs.shown().last(), "Не удалось запустить ammy.exe");
}
}  // namespace

#include <QPushButton>

#include "app/tfm_support_main_view.h"

namespace {
TEST(SupportScreenView, ShowsTheToolsAndStartsTheOneTouched) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& tool : TFM_SUPPORT_MAIN::tools()) {
        // An empty file for every tool, so all three count as installed.
        QFile file(dir.path() + "/" + tool.file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList started;
    TFM_SUPPORT_MAIN support(dir.path(), [&](const QString& path) {
        started << path;
        return true;
    });
    TFM_SUPPORT_MAIN_View view(support);
    EXPECT_EQ(view.windowTitle(), "Поддержка");
    const QStringList captions = {"TeamViewerQS (Тимвивер)", "Ammy (Эмми)", "Supremo (Супремо)"};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = view.findChild<QPushButton*>("btn_tool_" + QString::number(i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), captions[i]);
    }
    // Index 2 is the third tool, so the starter receives that tool's file path in the folder.
    view.findChild<QPushButton*>("btn_tool_2")->click();
    EXPECT_EQ(started, QStringList{dir.path() + "/Supremo.exe"});
    auto* close = view.findChild<QPushButton*>("btn_close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Закрыть");
}
}  // namespace
