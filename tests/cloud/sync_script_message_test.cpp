#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <thread>

#include "cloud/tdm_http.h"
#include "cloud/tdm_sync.h"
#include "support/db_fixture.h"

namespace {
class SyncScriptMessage : public ProgramTest {};

// Without a working connection a structure script cannot run: the operator is told, on the screen's
// thread, whichever thread ran the script, and the version stays where it was.
TEST_F(SyncScriptMessage, ClosedConnectionTellsTheOperatorFromAnyThread) {
    TDM_HTTP http(state);
    const QString text = "Ошибка при подключние в потоке на выполнения скриптов базы...";
    {
        TDM_SYNC sync(http, QSqlDatabase(), "sqlite");
        EXPECT_FALSE(sync.ExecBaseScript("CREATE TABLE zz (id integer)", "7", "base_script_version"));
        EXPECT_EQ(dialogs->shown(), QStringList{text});
    }
    bool advanced = true;
    std::thread worker([&] {
        TDM_SYNC sync(http, QSqlDatabase(), "sqlite");
        advanced = sync.ExecBaseScript("CREATE TABLE zz (id integer)", "8", "base_script_version");
    });
    worker.join();
    EXPECT_FALSE(advanced);
    QElapsedTimer waited;
    waited.start();
    while (dialogs->shown().size() < 2 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(dialogs->shown(), (QStringList{text, text}));
}
}  // namespace
