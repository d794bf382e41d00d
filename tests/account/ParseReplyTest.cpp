#include "ParseReply.h"

#include <gtest/gtest.h>

namespace {

struct ReplyCase
{
    const char *name;
    long status;
    QByteArray body;
    QString transportError;
    int expectedCode;
    QString expectedMessage;
};

TEST(ParseReplyTest, ReadsSuccessAndErrorsByStatusAndBody)
{
    const ReplyCase cases[] = {
        { "object", 200, R"({"objectId":"a1","sessionToken":"r:x"})", {}, 0, {} },
        { "created", 201, R"({"objectId":"a1"})", {}, 0, {} },
        { "parse error", 400, R"({"code":202,"error":"Account already exists for this username."})", {}, 202,
            QStringLiteral("Account already exists for this username.") },
        { "wrong password", 404, R"({"code":101,"error":"Invalid username/password."})", {}, 101,
            QStringLiteral("Invalid username/password.") },
        { "code without text", 400, R"({"code":205})", {}, 205, QString() },
        { "code as text", 400, R"({"code":"202","error":"x"})", {}, 100, {} },
        { "fractional code", 400, R"({"code":1.5})", {}, 100, {} },
        { "negative code", 400, R"({"code":-7})", {}, 100, {} },
        { "proxy page", 502, "<html>Bad gateway</html>", {}, 100, {} },
        { "success that is no object", 200, "[1,2]", {}, 100, {} },
        { "success that is no JSON", 200, "{\"objectId\":", {}, 100, {} },
        { "no answer", 0, {}, QStringLiteral("Timeout was reached"), 100,
            QStringLiteral("Timeout was reached") },
        { "transport error wins", 200, R"({"objectId":"a"})", QStringLiteral("SSL peer certificate"), 100,
            {} },
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ParseReply reply = ParseReply::read(c.status, c.body, c.transportError);
        EXPECT_EQ(reply.error.code, c.expectedCode);
        EXPECT_EQ(reply.ok(), c.expectedCode == 0);
        EXPECT_EQ(reply.httpStatus, c.status);
        if (!c.expectedMessage.isNull())
            EXPECT_EQ(reply.error.message, c.expectedMessage);
        if (reply.ok())
            EXPECT_EQ(reply.object.value("objectId").toString(), QStringLiteral("a1"));
        else
            EXPECT_TRUE(reply.object.isEmpty());
    }
}

} // namespace

#include "ParseClient.h"

#include <QTcpServer>

#include <future>

namespace {

// Secrets never go out in the clear: only https, or plain http to this machine.
TEST(ParseClientAddressTest, RefusesPlainHttpToAnotherMachine)
{
    QTcpServer local;
    ASSERT_TRUE(local.listen(QHostAddress::LocalHost));
    const std::pair<QString, bool> cases[] = {
        { QStringLiteral("http://192.0.2.10/parse"), false },
        { QStringLiteral("http://parse.example.com/parse"), false },
        { QStringLiteral("ftp://127.0.0.1/parse"), false },
        { QStringLiteral("http://127.0.0.1:%1/parse").arg(local.serverPort()), true },
        { QStringLiteral("http://localhost:%1/parse").arg(local.serverPort()), true },
    };
    for (const auto &[address, allowed] : cases) {
        ParseClient client;
        client.configure({ QStringLiteral("app"), QStringLiteral("key"), address });
        client.setTimeoutSeconds(1);
        const ParseReply reply = std::async(std::launch::async, [&] {
            return client.logIn(QStringLiteral("a@b.cd"), QStringLiteral("pw"));
        }).get();
        EXPECT_EQ(reply.error.code, ParseError::kConnectionFailed) << address.toStdString();
        EXPECT_EQ(reply.error.message == QStringLiteral("The backend address must use https"), !allowed)
            << address.toStdString() << ": " << reply.error.message.toStdString();
    }
}

} // namespace
