#include <gtest/gtest.h>
#include <QDateTime>

#include "cloud/cookie_jar.h"

namespace {
struct conversion_case {
    const char* netscape;
    const char* set_cookie;
};

TEST(CookieLines, NetscapeLinesBecomeSetCookieLines) {
    const conversion_case cases[] = {
        {"#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc", "sid=abc; path=/; HttpOnly"},
        {".cloud.example\tTRUE\t/front\tTRUE\t2145916800\tlang\tru",
         "lang=ru; expires=Fri, 01 Jan 2038 00:00:00 GMT; domain=cloud.example; path=/front; secure"},
        {"localhost\tFALSE\t/\tFALSE\t0\tempty", "empty=; path=/"},
        {"# Netscape HTTP Cookie File", ""},
        {"not a cookie", ""},
    };
    for (const conversion_case& c : cases) {
        EXPECT_EQ(netscape_to_set_cookie(QString::fromUtf8(c.netscape)), QString::fromUtf8(c.set_cookie))
            << c.netscape;
    }
}

TEST(CookieLines, MaskingKeepsNameAndAttributesOnly) {
    EXPECT_EQ(masked_cookie("sid=s3cr3t; path=/; HttpOnly"), "sid=***; path=/; HttpOnly");
    EXPECT_EQ(masked_cookie("sid=s3cr3t"), "sid=***");
    EXPECT_EQ(masked_cookie("odd"), "odd=***");
}

TEST(CookieLines, DefaultDomainOnlyWhenTheLineHasNone) {
    EXPECT_EQ(with_default_domain("sid=a; path=/", "localhost"), "sid=a; path=/; domain=localhost");
    EXPECT_EQ(with_default_domain("sid=a; Domain=other.example", "localhost"), "sid=a; Domain=other.example");
    EXPECT_EQ(with_default_domain("domain=a", "localhost"), "domain=a; domain=localhost")
        << "a cookie named domain is not an attribute";
}

TEST(CookieJarStore, StoredLinesComeBackAsTheyWereSent) {
    CookieJar jar;
    jar.add({"sid=abc; path=/; HttpOnly", "lang=ru; expires=Fri, 01 Jan 2038 00:00:00 GMT; path=/", ""},
            "127.0.0.1");
    QStringList lines = jar.set_cookie_lines();
    lines.sort();
    EXPECT_EQ(lines, QStringList({"lang=ru; expires=Fri, 01 Jan 2038 00:00:00 GMT; path=/",
                                  "sid=abc; path=/; HttpOnly"}));

    // Loading the lines back gives the same jar.
    CookieJar again;
    again.add(lines, "127.0.0.1");
    QStringList reloaded = again.set_cookie_lines();
    reloaded.sort();
    EXPECT_EQ(reloaded, lines);
}

TEST(CookieJarStore, ExpiredCookiesAreDroppedAndClearEmptiesTheJar) {
    CookieJar jar;
    jar.add({"old=1; expires=Thu, 01 Jan 2015 00:00:00 GMT; path=/", "sid=abc; path=/"}, "localhost");
    EXPECT_EQ(jar.set_cookie_lines(), QStringList({"sid=abc; domain=localhost; path=/"}));
    jar.clear();
    EXPECT_TRUE(jar.set_cookie_lines().isEmpty());
}
}  // namespace
