/*
 * Checks how a cloud server address is picked: first as a table of choices against fixed servers,
 * then through the program's settings and deployment file. choose_cloud_address turns a
 * cloud_choice and cloud_servers into a URL with https and prebeta flags. apply_cloud_address
 * writes the result into the program state and stores the default region back when none is set.
 * from_deployment reads the servers and CA file from the deployment file.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

#include "cloud/cloud_address.h"
#include "data/deployment.h"
#include "data/settings_store.h"
#include "support/db_fixture.h"

namespace {
// Fixed servers with distinct hosts and ports, so each expected URL shows which base and which
// suffix were chosen.
cloud_servers test_servers() {
    cloud_servers servers;
    servers.default_base = "http://main.example";
    servers.default_suffix = ".kz:8443";
    servers.ru_base = "http://ru.example";
    servers.develop_base = "http://dev.example";
    servers.develop_suffix = ":8080";
    servers.prebeta_url = "https://pre.example:9443";
    return servers;
}

struct address_case {
    const char* name;
    cloud_choice choice;
    const char* url;
    bool use_https;
    bool prebeta;
};

class CloudAddressTable : public ::testing::TestWithParam<address_case> {};

// Each case compares the whole URL plus both flags, so a right URL with a wrong flag still fails.
TEST_P(CloudAddressTable, LaterChoicesWin) {
    const address_case& c = GetParam();
    const cloud_address address = choose_cloud_address(c.choice, test_servers());
    EXPECT_EQ(address.url(), QString::fromUtf8(c.url));
    EXPECT_EQ(address.use_https, c.use_https);
    EXPECT_EQ(address.prebeta, c.prebeta);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, CloudAddressTable,
    ::testing::Values(
        address_case{
            "default_over_tls", {"0", "kz", "", "", ""}, "https://main.example.kz:8443", true, false},
        address_case{"default_plain", {"1", "kz", "", "", ""}, "http://main.example.kz:8443", false, false},
        address_case{"unknown_region_is_default",
                     {"0", "xx", "", "", ""},
                     "https://main.example.kz:8443",
                     true,
                     false},
        address_case{"second_region", {"0", "ru", "", "", ""}, "https://ru.example.kz:8443", true, false},
        address_case{"developer_is_plain", {"0", "ru", "1", "", ""}, "http://dev.example:8080", false, false},
        address_case{"proxy_with_tls_wins_over_no_https",
                     {"1", "kz", "1", "https://proxy.example:443", ""},
                     "https://proxy.example:443",
                     true,
                     false},
        address_case{
            "plain_proxy", {"0", "kz", "", "http://proxy.example", ""}, "http://proxy.example", false, false},
        address_case{"prebeta_wins",
                     {"1", "ru", "1", "http://proxy.example", "1"},
                     "https://pre.example:9443",
                     true,
                     true}),
    [](const ::testing::TestParamInfo<address_case>& info) { return std::string(info.param.name); });

class CloudAddressSettings : public ProgramTest {};

// Starting with no region setting, apply_cloud_address must store "kz" and use the deployment's
// default base switched to https together with its default suffix.
TEST_F(CloudAddressSettings, EmptyRegionIsWrittenBackAndDeploymentServersAreUsed) {
    const cloud_servers demo = cloud_servers::from_deployment(deployment());
    ASSERT_FALSE(demo.default_base.isEmpty());
    apply_cloud_address(state);
    EXPECT_EQ(read_setting("cluster", QString()), "kz");
    EXPECT_TRUE(state.use_https);
    EXPECT_FALSE(state.prebeta);
    EXPECT_EQ(state.cloud_base, QString(demo.default_base).replace("http://", "https://"));
    EXPECT_EQ(state.cloud_suffix, demo.default_suffix);

    // With https turned off and region ru, the ru base is used exactly as the deployment gives it.
    ASSERT_TRUE(write_setting("NoUseHTTPS", "1"));
    ASSERT_TRUE(write_setting("cluster", "ru"));
    apply_cloud_address(state);
    EXPECT_FALSE(state.use_https);
    EXPECT_EQ(state.cloud_base, demo.ru_base);
}

// A relative ca_file entry is resolved against the deployment file's folder and then normalised by
// cleanPath.
TEST_F(CloudAddressSettings, CaFileIsRelativeToTheDeploymentFile) {
    const QString folder = QFileInfo(deployment().path()).absolutePath();
    const QString configured = deployment().value("cloud/ca_file");
    ASSERT_FALSE(configured.isEmpty());
    EXPECT_EQ(cloud_servers::from_deployment(deployment()).ca_file,
              QDir::cleanPath(folder + "/" + configured));
}
}  // namespace
