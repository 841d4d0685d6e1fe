#pragma once

#include <QString>
#include <memory>

#include "cloud/tdm_http.h"
#include "data/diag_log.h"
#include "sales/tfm_strihform.h"
#include "support/cloud_db_fixture.h"

// Known to the simulated global catalogue under two names, unknown to the demo account.
inline const QString kMilk = "4601234567890";
inline const QString kFindPath = "/front/php_local/global_items/find_in_global.php";

// The cafe's terminal signed in to the simulated cloud, with an items table of its own.
class GlobalCatalogueTest : public CloudDbTest {
protected:
    void SetUp() override {
        set_up_cloud(SimulatorFixture::http);
        if (!ready()) {
            return;
        }
        load_tables({"s_items", "t_workplace"});
        state.cloud_base = sim.base_url();
        state.cloud_suffix.clear();
        http = std::make_unique<TDM_HTTP>(state);
        const demo_login cafe = demo_account::cafe();
        QString response;
        ASSERT_TRUE(http->tryLogin(db(), cafe.login, false, response, true, cafe.password))
            << response.toStdString();
        DiagList::instance().clear();
    }

    void TearDown() override {
        form.reset();
        http.reset();
        sim.stop();
        CloudDbTest::TearDown();
    }

    std::unique_ptr<TDM_HTTP> http;
    std::unique_ptr<TFM_STRIHFORM> form;
};
