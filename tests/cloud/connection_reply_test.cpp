#include <gtest/gtest.h>

#include "cloud/connection_reply.h"

namespace {
const QString kFull = QString::fromUtf8(
    "ConnectionSuccessfull;12;34;-;Кафе \"На углу\";Касса '1';5;6;7;-;1001;1,1020;Demo \"Co\";-;"
    "Партнёр;+7 700 000 00 00;p@example.kz;1;1;1;tok-1;1;1;0;1;0;1;1;0;1");

TEST(ConnectionReply, FullRecordFillsEveryField) {
    const connection_reply reply = parse_connection_reply(kFull);
    ASSERT_EQ(reply.status, connection_status::confirmed);
    const cloud_identity& id = reply.identity;
    EXPECT_EQ(id.apid, 12);
    EXPECT_EQ(id.wpid, 34);
    EXPECT_EQ(id.ap_name, "Кафе На углу");
    EXPECT_EQ(id.wp_name, "Касса 1");
    EXPECT_EQ(id.cash_id, 5);
    EXPECT_EQ(id.bank_id, 6);
    EXPECT_EQ(id.type_inout, 7);
    EXPECT_EQ(id.account_id, 1001);
    EXPECT_EQ(id.server_version, "1,1020");
    EXPECT_EQ(id.account_name, "Demo Co");
    EXPECT_EQ(id.partner_name, "Партнёр");
    EXPECT_EQ(id.partner_contact1, "+7 700 000 00 00");
    EXPECT_EQ(id.partner_contact2, "p@example.kz");
    const account_switches& on = reply.switches;
    EXPECT_TRUE(on.web_kassa);
    EXPECT_TRUE(on.loyalty);
    EXPECT_TRUE(on.spos_terminal);
    EXPECT_EQ(on.spos_token, "tok-1");
    EXPECT_TRUE(on.senim);
    EXPECT_EQ(on.modules, QStringList({"1", "0", "1", "0", "1", "1", "0", "1"}));
}

TEST(ConnectionReply, MissingOrUnreadableSwitchesAndNumbersCountAsZero) {
    const connection_reply reply =
        parse_connection_reply("ConnectionSuccessfull;12;34;-;A;B;x;;7;-;1001;0;C;-;;;;yes;2;;;1;1;z");
    ASSERT_EQ(reply.status, connection_status::confirmed);
    EXPECT_EQ(reply.identity.cash_id, 0);
    EXPECT_EQ(reply.identity.bank_id, 0);
    EXPECT_FALSE(reply.switches.web_kassa);
    EXPECT_FALSE(reply.switches.loyalty) << "only \"1\" switches on";
    EXPECT_TRUE(reply.switches.senim);
    EXPECT_EQ(reply.switches.modules, QStringList({"1", "0", "0", "0", "0", "0", "0", "0"}));

    const connection_reply short_reply = parse_connection_reply("ConnectionSuccessfull;1;2;-;A;B;3;4;5;-;6");
    ASSERT_EQ(short_reply.status, connection_status::confirmed);
    EXPECT_EQ(short_reply.identity.server_version, "");
    EXPECT_EQ(short_reply.switches.modules, QStringList(8, "0"));
}

TEST(ConnectionReply, RefusalsAndMalformedConfirmations) {
    for (const char* refusal :
         {"", "  \r\n", "error", "empty", "Not logged in", "connectionsuccessfull;1;2"}) {
        EXPECT_EQ(parse_connection_reply(refusal).status, connection_status::refused) << refusal;
    }
    const connection_reply bad_outlet =
        parse_connection_reply("ConnectionSuccessfull;abc;34;-;A;B;5;6;7;-;1001");
    EXPECT_EQ(bad_outlet.status, connection_status::malformed);
    EXPECT_EQ(bad_outlet.error, "поле 1 ответа проверки соединения не число: \"abc\"");
    EXPECT_EQ(parse_connection_reply("ConnectionSuccessfull;12;34").status, connection_status::malformed)
        << "no account id";
}
}  // namespace
