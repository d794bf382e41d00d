#include "LoopbackServerTest.h"

#include "HttpClient.h"
#include "Sandbox.h"

#include <QFile>

namespace {

class HttpClientTest : public LoopbackServerTest
{
protected:
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

} // namespace

TEST_F(HttpClientTest, GetsOverVerifiedTls)
{
    const HttpResponse response = HttpClient::get(url("/_ping"));
    EXPECT_TRUE(response.isSuccess()) << response.error.toStdString();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, QByteArray("ok"));
    EXPECT_EQ(response.header("Content-Type"), QByteArray("text/plain"));
}

TEST_F(HttpClientTest, UntrustedCertificateIsRefused)
{
    const QByteArray saved = qgetenv("PINLORE_HTTP_CA_FILE");
    qputenv("PINLORE_HTTP_CA_FILE", "");
    const HttpResponse response = HttpClient::get(url("/_ping"));
    qputenv("PINLORE_HTTP_CA_FILE", saved);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.isEmpty());
}

TEST_F(HttpClientTest, ErrorStatusIsNotSuccess)
{
    ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QStringLiteral("status"), 503));
    const HttpResponse response = HttpClient::get(url("/_ping"));
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.status, 503);
    EXPECT_TRUE(response.error.isEmpty());
}

TEST_F(HttpClientTest, TimeOutIsReportedAsSuch)
{
    ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QStringLiteral("silent"), 0, 4000, 1));
    const HttpResponse response = HttpClient::get(url("/_ping"), 1);
    EXPECT_TRUE(response.timedOut);
    EXPECT_FALSE(response.isSuccess());
}

TEST_F(HttpClientTest, OnlyHttpAddressesAreFetched)
{
    for (const char *address : { "file:///etc/passwd", "ftp://127.0.0.1/x", "not a url" }) {
        const HttpResponse response = HttpClient::get(QUrl(QString::fromLatin1(address)));
        EXPECT_FALSE(response.isSuccess()) << address;
        EXPECT_FALSE(response.error.isEmpty()) << address;
    }
}

TEST_F(HttpClientTest, DownloadReplacesTheFileOnlyAfterAComplete200)
{
    const QString target = Sandbox::caches() + QStringLiteral("/picture.png");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous");
    }
    HttpRequest request;
    request.url = url("/_ping");

    ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QStringLiteral("status"), 404, 0, 1));
    HttpResponse response = HttpClient::download(request, target);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(readFile(target), QByteArray("previous"));

    ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QStringLiteral("silent"), 0, 4000, 1));
    request.timeoutSeconds = 1;
    response = HttpClient::download(request, target);
    EXPECT_TRUE(response.timedOut);
    EXPECT_EQ(readFile(target), QByteArray("previous"));

    request.timeoutSeconds = 0;
    response = HttpClient::download(request, target);
    EXPECT_TRUE(response.isSuccess()) << response.error.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("ok"));
}

TEST_F(HttpClientTest, QueryValuesAreEncodedOnTheirOwn)
{
    struct Case { const char *value; const char *encoded; };
    const Case cases[] = {
        { "Golf Club", "Golf%20Club" },
        { "a&module=9", "a%26module%3D9" },
        { "Königs#?/", "K%C3%B6nigs%23%3F%2F" },
        { "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(HttpClient::encodeQueryValue(QString::fromUtf8(c.value)), QString::fromLatin1(c.encoded)) << c.value;
}
