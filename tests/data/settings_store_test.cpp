/*
 * Tests SettingsStore, which keeps workstation settings in an INI file in its folder: most values
 * are scrambled with the deployment key, a fixed list of names is stored as typed, and secret
 * names are sealed with a 32-byte key file. Tests write through write_setting, read back through
 * read_setting and through a freshly built store, and inspect stored_form or the raw file bytes.
 * store_raw plants damaged forms with QSettings and then installs a new store, so the next read
 * sees the file afresh; damaged input must yield the requested default.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QSettings>

#include "data/deployment.h"
#include "data/protected_store.h"
#include "data/settings_store.h"
#include "diag_lines.h"
#include "support/db_fixture.h"

namespace {
class SettingsStoreTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // DiagList is process-wide, so lines from earlier tests are cleared first.
        DiagList::instance().clear();
    }

    QString folder() const { return settings_store().folder(); }
    QByteArray ini_bytes() const {
        // Gives an empty array when the file cannot be opened, so the byte searches then find
        // nothing.
        QFile file(folder() + "/Brisola.ini");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Puts a raw stored form into the terminal's file, as a damaged or foreign file would hold it.
    void store_raw(const QString& name, const QString& stored) {
        QSettings raw(folder() + "/Brisola.ini", QSettings::IniFormat);
        raw.setValue(name, stored);
        // The write is flushed before the new store is built so that store reads the planted form.
        raw.sync();
        // Replacing the installed store drops any state the old one held, as a restart would.
        install_settings_store(std::make_shared<SettingsStore>(folder(), deployment().scramble_key()));
    }
    // A store reading the same folder afresh, as the next start of the program does.
    SettingsStore reopened() const { return SettingsStore(folder(), deployment().scramble_key()); }
    QString key_path() const { return settings_store().protection().key_path(); }

    // A two-unit text whose scrambled form holds the given code units.
    static QString scrambling_to(char16_t first, char16_t second) {
        // The helper takes as given that scrambling adds key unit 1 to the first code unit and key
        // unit 2 to the second, wrapping the index by the key length.
        const QString key = deployment().scramble_key();
        const char16_t k1 = key.at(1 % key.size()).unicode();
        const char16_t k2 = key.at(2 % key.size()).unicode();
        // Subtraction on char16_t wraps modulo 65536, so any target unit can be reached; a key
        // unit 0x0041 with target 0x000A gives 0xFFC9.
        const QChar units[] = {QChar(char16_t(first - k1)), QChar(char16_t(second - k2))};
        return QString(units, 2);
    }
};

TEST_F(SettingsStoreTest, ScrambledValuesSurviveTheFileUnchanged) {
    // The long case relies on this length to make the key wrap.
    ASSERT_EQ(deployment().scramble_key().size(), 22);
    const QString cases[] = {
        "1",
        "",
        "Кафе \"Ромашка\" №1",
        "a text longer than the twenty-two letters of the key, so the key wraps",
        scrambling_to(0xD800, 0xDFFF),  // lone surrogates once scrambled
        scrambling_to(0x0000, 0x000A),  // NUL and a line break once scrambled
        QString("\r\n=;#[]\\\"%,"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        // Each text must come back unchanged from the live store and from a reopened one, whatever
        // INI syntax or invalid UTF-16 its scrambled form holds.
        ASSERT_TRUE(write_setting("AP_NAME", text));
        EXPECT_EQ(read_setting("AP_NAME", "default"), text);
        EXPECT_EQ(reopened().read("AP_NAME", "default"), text);
        // The empty text is left out of the check that the stored form differs.
        if (!text.isEmpty()) {
            EXPECT_NE(settings_store().stored_form("AP_NAME"), text);
        }
    }
}

TEST_F(SettingsStoreTest, OnlyThePlainNamesAreStoredAsTyped) {
    // These names skip scrambling: the stored form equals the typed value, comma and space
    // included.
    const char* plain[] = {"proxy_url",   "develop_url",      "local_version",    "auto_run",
                           "FR_PORT_COM", "FR_PORT_BaudRate", "launcher_version", "server_version"};
    for (const char* name : plain) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(write_setting(name, "1,1014 http://x"));
        EXPECT_EQ(settings_store().stored_form(name), "1,1014 http://x");
        EXPECT_EQ(reopened().read(name, "default"), "1,1014 http://x");
    }
    // Other names are scrambled but not sealed, so no protected prefix appears and no key file is
    // created.
    for (const char* name : {"server", "cookie_count", "btn_font"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(write_setting(name, "127.0.0.1"));
        EXPECT_NE(settings_store().stored_form(name), "127.0.0.1");
        EXPECT_FALSE(settings_store().stored_form(name).startsWith(ProtectedStore::kPrefix));
    }
    EXPECT_FALSE(QFile::exists(key_path())) << "nothing protected was written";
}

TEST_F(SettingsStoreTest, UnreadableStoredValuesGiveTheDefault) {
    // Malformed stored forms, including the protected prefix with a short payload, all read as the
    // default.
    const QString damaged[] = {"zz41", "00410", "0041 ", ProtectedStore::kPrefix + QString("AAAA")};
    for (const QString& stored : damaged) {
        SCOPED_TRACE(stored.toStdString());
        store_raw("WP_NAME", stored);
        EXPECT_EQ(read_setting("WP_NAME", "default"), "default");
    }
    EXPECT_EQ(read_setting("never_written", "default"), "default");
    EXPECT_EQ(read_setting("btn_h"), "80") << "the catalogue default when none is given";
}

TEST_F(SettingsStoreTest, SecretsAreSealedWithTheWorkstationKey) {
    const QString secret = "Пароль-s3cret-42";
    // Passwords, the cookie_N family and the token are sealed, so their stored form starts with
    // enc1:.
    for (const char* name : {"pass", "base_user_pass", "settings_pwd", "cookie_0", "cookie_17", "cbase_web_kassa_token"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(write_setting(name, secret));
        const QString first = settings_store().stored_form(name);
        EXPECT_TRUE(first.startsWith("enc1:")) << first.toStdString();
        EXPECT_EQ(read_setting(name), secret);
        EXPECT_EQ(reopened().read(name, "default"), secret);
        // Sealing the same secret a second time must give a different stored form.
        ASSERT_TRUE(write_setting(name, secret));
        EXPECT_NE(settings_store().stored_form(name), first) << "every sealing takes a fresh nonce";
    }
    const QByteArray file = ini_bytes();
    // Neither the whole secret nor its ASCII part may appear anywhere in the file.
    EXPECT_FALSE(file.contains(secret.toUtf8()));
    EXPECT_FALSE(file.contains("s3cret"));
    struct stat key {};
    // The key file holds 32 bytes, and only its owner may read or write it (mode 0600).
    ASSERT_EQ(stat(QFile::encodeName(key_path()).constData(), &key), 0);
    EXPECT_EQ(key.st_size, 32);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    EXPECT_TRUE(diag_texts().isEmpty());
}

TEST_F(SettingsStoreTest, LooselyPermittedKeyFileIsRefused) {
    ASSERT_TRUE(write_setting("pass", "secret"));
    const QString sealed = settings_store().stored_form("pass");
    QFile key(key_path());
    ASSERT_TRUE(
        key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));

    // Reading then gives the default and logs one line; writing fails with an error and keeps the
    // earlier sealed form.
    EXPECT_EQ(read_setting("pass", "default"), "default");
    QString error;
    EXPECT_FALSE(write_setting("pass", "new secret", &error));
    EXPECT_TRUE(error.contains("доступен другим пользователям")) << error.toStdString();
    EXPECT_EQ(settings_store().stored_form("pass"), sealed) << "a refused write leaves the old value";
    ASSERT_EQ(diag_texts().size(), 1);
    EXPECT_TRUE(diag_texts().front().startsWith("Не удалось прочитать защищённую настройку pass: "));
    EXPECT_FALSE(ini_bytes().contains("new secret"));

    // Restoring owner-only permissions makes the same key and value readable again.
    ASSERT_TRUE(key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(read_setting("pass", "default"), "secret");
}

TEST_F(SettingsStoreTest, ValueUnderAnotherOrDamagedKeyGivesTheDefault) {
    struct damage {
        const char* what;
        QByteArray key_content;  // replaces the key file when not empty
        bool tamper_value;
    };
    // Key files with the wrong content or length, and a changed character in the sealed value, all
    // make the read give the default.
    const damage cases[] = {
        {"another workstation's key", QByteArray(32, 'k'), false},
        {"a key file cut short", QByteArray(31, 'k'), false},
        {"a key file too long", QByteArray(33, 'k'), false},
        {"an altered value", QByteArray(), true},
    };
    for (const damage& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the key first lets each case's write create a fresh one.
        QFile::remove(key_path());
        ASSERT_TRUE(write_setting("cookie_1", "session=abc"));
        if (!c.key_content.isEmpty()) {
            QFile key(key_path());
            ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
            key.write(c.key_content);
        }
        if (c.tamper_value) {
            QString stored = settings_store().stored_form("cookie_1");
            // Index 10 lies past the five-character enc1: prefix, inside the sealed payload;
            // swapping between A and B guarantees the character changes.
            stored[10] = stored[10] == 'A' ? 'B' : 'A';
            store_raw("cookie_1", stored);
        }
        EXPECT_EQ(read_setting("cookie_1", "default"), "default");
    }
}

TEST_F(SettingsStoreTest, DamagedKeyFileIsNeverReplaced) {
    QFile key(key_path());
    // Owner-only permissions pass the permission check, leaving the length as the only fault.
    ASSERT_TRUE(key.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    key.write(QByteArray(10, 'k'));
    key.close();
    QString error;
    // The write fails with a damaged-key error and stores nothing, and the key file keeps its ten
    // bytes.
    EXPECT_FALSE(write_setting("pass", "secret", &error));
    EXPECT_TRUE(error.contains("повреждён")) << error.toStdString();
    EXPECT_EQ(key.size(), 10) << "values sealed with it could not be recovered otherwise";
    EXPECT_TRUE(settings_store().stored_form("pass").isEmpty());
}
}  // namespace
