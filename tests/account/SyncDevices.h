#pragma once

#include "AccountBackendTest.h"

#include "ContentReaders.h"
#include "Executor.h"
#include "ParseClient.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "ZRDataItem.h"

#include <QTemporaryDir>

#include <memory>

// Base of the synchronisation tests: accounts on the real backend and "two
// devices" - two sandboxes the test switches between, each with its own
// lists, files and user defaults - each logged in through a client of its own.
class SyncDevices : public AccountBackendTest
{
protected:
    struct Account
    {
        QString address;
        QString password;
    };

    // A new account on the backend.
    static Account newAccount(const QString &stem)
    {
        Account account { ParseBackend::uniqueAddress(stem), QStringLiteral("fairway-42") };
        ParseClient client;
        client.configure(liveConfiguration());
        const ParseReply reply = client.signUp({ { "username", account.address },
            { "email", account.address }, { "password", account.password } });
        EXPECT_TRUE(reply.ok()) << reply.error.message.toStdString();
        return account;
    }

    // Makes `device` the app's sandbox, as if the app ran there now.
    void useDevice(const QTemporaryDir &device)
    {
        ParseService::sharedInstance().waitForDone();
        Executor::resetForTests();
        SingletonRegistry::resetAll();
        Sandbox::setRoot(device.path());
        ASSERT_TRUE(Sandbox::createStandardFolders());
        ASSERT_TRUE(useTestBackend());
    }

    // A client logged in as the account (through `serverUrl` when given).
    static std::unique_ptr<ParseClient> clientFor(
        const Account &account, const QString &serverUrl = QString())
    {
        auto client = std::make_unique<ParseClient>();
        ParseConfiguration configuration = liveConfiguration();
        if (!serverUrl.isEmpty())
            configuration.serverUrl = serverUrl;
        client->configure(configuration);
        const ParseReply reply = client->logIn(account.address, account.password);
        EXPECT_TRUE(reply.ok()) << reply.error.message.toStdString();
        return client;
    }

    // The objects of a class the client's session can find.
    static QJsonArray visible(ParseClient &client, const QString &className)
    {
        const ContentReaders::Found found = ContentReaders::findAll(client, className, {});
        EXPECT_FALSE(found.error.isError()) << found.error.message.toStdString();
        return found.objects;
    }

    // A client with the server's master key: sees everything as it is stored.
    static ParseClient &administrator()
    {
        static ParseClient client;
        client.configure(liveConfiguration());
        client.setAdministrativeKey(ParseBackend::shared().masterKey());
        return client;
    }

    static ZRDataItem::Ptr stored(const QString &list)
    {
        const ZRDataItem::Ptr item = ZRDataItem::load(list, QStringLiteral("data"));
        return item ? item : ZRDataItem::create();
    }

    QTemporaryDir m_deviceA;
    QTemporaryDir m_deviceB;
};
