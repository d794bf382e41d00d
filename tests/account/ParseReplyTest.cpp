/*
 * Checks ParseReply::read, which turns an HTTP status, a body and a transport error into one of
 * two results: an ok reply holding the body's JSON object, or an error with a code and message.
 * The table shows that a transport error beats any status and that a success needs a JSON object
 * as its body. An error body's code is used only when it is a non-negative whole number. Every
 * other failure reads as code 100.
 */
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
        {"object", 200, R"({"objectId":"a1","sessionToken":"r:x"})", {}, 0, {}},
        {"created", 201, R"({"objectId":"a1"})", {}, 0, {}},
        {"parse error", 400, R"({"code":202,"error":"Account already exists for this username."})", {}, 202,
         QStringLiteral("Account already exists for this username.")},
        {"wrong password", 404, R"({"code":101,"error":"Invalid username/password."})", {}, 101,
         QStringLiteral("Invalid username/password.")},
        {"code without text", 400, R"({"code":205})", {}, 205, QString()},
        {"code as text", 400, R"({"code":"202","error":"x"})", {}, 100, {}},
        {"fractional code", 400, R"({"code":1.5})", {}, 100, {}},
        {"negative code", 400, R"({"code":-7})", {}, 100, {}},
        {"proxy page", 502, "<html>Bad gateway</html>", {}, 100, {}},
        {"success that is no object", 200, "[1,2]", {}, 100, {}},
        {"success that is no JSON", 200, "{\"objectId\":", {}, 100, {}},
        {"no answer", 0, {}, QStringLiteral("Timeout was reached"), 100, QStringLiteral("Timeout was reached")},
        {"transport error wins", 200, R"({"objectId":"a"})", QStringLiteral("SSL peer certificate"), 100, {}},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ParseReply reply = ParseReply::read(c.status, c.body, c.transportError);
        EXPECT_EQ(reply.error.code, c.expectedCode);
        EXPECT_EQ(reply.ok(), c.expectedCode == 0);
        EXPECT_EQ(reply.httpStatus, c.status);
        // Cases whose expected message is null leave the message unchecked.
        if (!c.expectedMessage.isNull()) {
            EXPECT_EQ(reply.error.message, c.expectedMessage);
        }
        if (reply.ok()) {
            EXPECT_EQ(reply.object.value("objectId").toString(), QStringLiteral("a1"));
        } else {
            // A failed reply never carries the body's object, even when the body had one.
            EXPECT_TRUE(reply.object.isEmpty());
        }
    }
}

} // namespace
