/*
 * Checks that write_local_log appends timestamped lines to localLog.txt in a BRISOLA subfolder of
 * the user data folder. The fixture redirects that folder into its temporary directory through
 * BRISOLA_DATA_DIR.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "data/local_log.h"
#include "support/db_fixture.h"

namespace {
class LocalLogTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        qputenv("BRISOLA_DATA_DIR", (dir.path() + "/AppData").toUtf8());
    }
    void TearDown() override {
        qunsetenv("BRISOLA_DATA_DIR");
        ProgramTest::TearDown();
    }
};

TEST_F(LocalLogTest, LinesAreAppendedInTheUserFolderAndAnEmptyTextIsAnEmptyLine) {
    EXPECT_EQ(local_log_folder(), dir.path() + "/AppData/BRISOLA/");
    write_local_log("Внесение: 500");
    // An empty text writes a bare empty line, with no timestamp.
    write_local_log("");
    // 75 s moves the clock from 9:07:02 to 9:08:17, as the expected text shows.
    clock->advance_secs(75);
    write_local_log("Изъятие: 200");

    QFile file(dir.path() + "/AppData/BRISOLA/localLog.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "05.03.2024 9:07:02: Внесение: 500\n\n05.03.2024 9:08:17: Изъятие: 200\n");
}
}  // namespace
