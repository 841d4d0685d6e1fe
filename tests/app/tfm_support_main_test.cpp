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
    QFile installed(dir.path() + "/ammy.exe");
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.close();
    ScriptedDialogs dialogs;
    QStringList started;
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

    support.start_tool(0);  // not installed: nothing is started
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(dialogs.shown().last(), "Программа TeamViewerQS.exe не установлена на этом рабочем месте");

    starts = false;
    support.start_tool(1);
    EXPECT_EQ(dialogs.shown().last(), "Не удалось запустить ammy.exe");
}
}  // namespace
