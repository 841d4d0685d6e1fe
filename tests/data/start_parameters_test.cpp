/*
 * Tests start_parameters, which on each start gives unset workstation settings their defaults,
 * forces format_sale to "1", installs a downloaded launcher once and reports store errors,
 * together with apply_outlet_type, which writes a preset of Hide settings and menuType for each
 * outlet type. All values go through the settings store installed in the test's temporary folder;
 * stored() reads with "<missing>" as the default, so an unset name and an empty value can be told
 * apart.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "data/deployment.h"
#include "data/settings_store.h"
#include "data/start_parameters.h"
#include "diag_lines.h"
#include "support/db_fixture.h"

namespace {
class StartParametersTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        DiagList::instance().clear();
    }
    QString stored(const char* name) { return read_setting(name, "<missing>"); }
    void write_file(const QString& name, const QByteArray& content) {
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // "<missing>" marks an absent file and differs from any content the tests write.
    QByteArray file_content(const QString& name) {
        QFile file(dir.path() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(StartParametersTest, FirstStartWritesTheDefaults) {
    write_setting("AP_NAME", "Кафе");
    write_setting("WP_NAME", "Касса 1");
    start_names names;
    // AP_NAME and WP_NAME are passed back to the caller through names.
    ASSERT_TRUE(start_parameters(state, &names));
    EXPECT_EQ(names.ap_name, "Кафе");
    EXPECT_EQ(names.wp_name, "Касса 1");
    EXPECT_EQ(stored("saveLogin"), "1");
    EXPECT_EQ(stored("format_sale"), "1");
    EXPECT_EQ(stored("chat"), "0");
    EXPECT_EQ(stored("quality_visible"), "0");
    EXPECT_EQ(stored("search_in_global"), "1");
    EXPECT_EQ(stored("default_lang"), "0");
    EXPECT_TRUE(diag_texts().isEmpty());
}

TEST_F(StartParametersTest, LaterStartsKeepChoicesButFormatSale) {
    // Choices written before the start survive it, including "0" values, except format_sale, which
    // is overwritten with "1".
    const std::pair<const char*, const char*> chosen[] = {
        {"saveLogin", "0"},       {"format_sale", "0"},      {"chat", "1"},
        {"quality_visible", "1"}, {"search_in_global", "0"}, {"default_lang", "1"}};
    for (const auto& [name, value] : chosen) {
        write_setting(name, value);
    }
    ASSERT_TRUE(start_parameters(state));
    EXPECT_EQ(stored("saveLogin"), "0") << "a \"0\" is a choice, not a first start";
    EXPECT_EQ(stored("format_sale"), "1");
    EXPECT_EQ(stored("chat"), "1");
    EXPECT_EQ(stored("quality_visible"), "1");
    EXPECT_EQ(stored("search_in_global"), "0");
    EXPECT_EQ(stored("default_lang"), "1");

    // Empty values written by the settings screen count as unset.
    for (const char* name : {"format_sale", "quality_visible", "search_in_global", "default_lang"}) {
        write_setting(name, "");
    }
    ASSERT_TRUE(start_parameters(state));
    EXPECT_EQ(stored("saveLogin"), "0");
    EXPECT_EQ(stored("chat"), "1");
    EXPECT_EQ(stored("format_sale"), "1");
    EXPECT_EQ(stored("quality_visible"), "0");
    EXPECT_EQ(stored("search_in_global"), "1");
    EXPECT_EQ(stored("default_lang"), "0");
}

TEST_F(StartParametersTest, UnwritableStoreIsReported) {
    // A folder where the settings file should be: no value can be written.
    const QString folder = dir.path() + "/broken";
    // A directory at the INI path makes every write fail; the one diagnostic line names the file.
    ASSERT_TRUE(QDir().mkpath(folder + "/Brisola.ini"));
    install_settings_store(std::make_shared<SettingsStore>(folder, deployment().scramble_key()));
    EXPECT_FALSE(start_parameters(state));
    ASSERT_EQ(diag_texts().size(), 1);
    EXPECT_TRUE(diag_texts().front().startsWith("Произошла ошибка при установке стартовых параметров! "))
        << diag_texts().front().toStdString();
    EXPECT_TRUE(diag_texts().front().contains("Brisola.ini"));
}

TEST_F(StartParametersTest, DownloadedLauncherIsInstalledOnce) {
    struct launcher_case {
        const char* what;
        bool fresh_present;
        const char* mark;
        QByteArray launcher_after;
        const char* mark_after;
    };
    // A waiting new launcher replaces the old one only when the install mark is empty, and the
    // mark then becomes "1"; a set mark leaves the old file; with nothing downloaded, the mark
    // stays empty.
    const launcher_case cases[] = {
        {"new launcher waiting", true, "", "new", "1"},
        {"already installed", true, "1", "old", "1"},
        {"nothing downloaded", false, "", "old", ""},
    };
    for (const launcher_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("Brisola_Start.exe", "old");
        QFile::remove(dir.path() + "/Brisola_Start_new.exe");
        if (c.fresh_present) {
            write_file("Brisola_Start_new.exe", "new");
        }
        write_setting("Brisola_Start_new", c.mark);
        ASSERT_TRUE(start_parameters(state));
        EXPECT_EQ(file_content("Brisola_Start.exe"), c.launcher_after);
        EXPECT_EQ(stored("Brisola_Start_new"), c.mark_after);
        // The temporary .copy file must be gone after each start.
        EXPECT_FALSE(QFile::exists(dir.path() + "/Brisola_Start.exe.copy"));
    }
}

TEST_F(StartParametersTest, FailedLauncherCopyKeepsTheOldOneAndRetries) {
    write_file("Brisola_Start.exe", "old");
    write_file("Brisola_Start_new.exe", "new");
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Brisola_Start.exe.copy/blocked"));  // the copy cannot be made
    ASSERT_TRUE(start_parameters(state)) << "launcher errors are ignored";
    // The failed copy leaves the old launcher and no mark, so the next start tries the install
    // again.
    EXPECT_EQ(file_content("Brisola_Start.exe"), "old");
    EXPECT_EQ(stored("Brisola_Start_new"), "<missing>");
}

TEST_F(StartParametersTest, OutletTypePresets) {
    // The list order matters: a type number indexes into it, from 0 for no choice up to 5.
    ASSERT_EQ(outlet_type_names(),
              QStringList({"Не выбрано", "Ресторан, Кафе", "Фастфуд, Столовая", "Розничный магазин",
                           "Салон Красоты", "Бильярд, Караоке, Баня"}));
    const char* names[] = {"HideBarcode", "HideGuest",    "HideObject",
                           "HideService", "HideDiscount", "menuType"};
    // Expected values of the names above, by outlet type.
    const QStringList expected[] = {
        {"0", "0", "0", "0", "0", "0"},  // Не выбрано
        {"1", "0", "0", "0", "0", "0"},  // Ресторан, Кафе
        {"1", "1", "1", "1", "0", "0"},  // Фастфуд, Столовая
        {"0", "1", "1", "1", "0", "1"},  // Розничный магазин
        {"0", "0", "0", "0", "0", "0"},  // Салон Красоты
        {"1", "0", "0", "0", "0", "0"},  // Бильярд, Караоке, Баня
    };
    // Every name is set to "1" first, so a preset must write each of its zeros rather than leave
    // them alone.
    for (int type = 0; type < 6; ++type) {
        SCOPED_TRACE(type);
        for (const char* name : names) {
            write_setting(name, "1");  // whatever an earlier choice left
        }
        ASSERT_TRUE(apply_outlet_type(type));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(stored(names[i]), expected[type][i]) << names[i];
        }
        EXPECT_EQ(stored("pointType"), QString::number(type));
    }
    // Types outside 0 to 5 are refused and leave the last preset, type 5's, in place.
    EXPECT_FALSE(apply_outlet_type(6));
    EXPECT_FALSE(apply_outlet_type(-1));
    EXPECT_EQ(stored("pointType"), "5");
    EXPECT_EQ(stored("HideGuest"), "0");
}
}  // namespace
