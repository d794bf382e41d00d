#pragma once

#include "LoopbackServer.h"
#include "TestSandbox.h"

#include <QString>
#include <QUrl>

// A sandbox per test with one loopback services program per test suite;
// the program's failure switches and request log are cleared before each
// test. Suites that point the app's services at it do so in their SetUp.
// Threads: the test's main thread.
class LoopbackServerTest : public TestSandbox
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static LoopbackServer &server() { return *s_server; }
    // The program's address with `path` appended ("/_ping" ...).
    static QUrl url(const QString &path) { return QUrl(s_server->baseUrl() + path); }

    static inline LoopbackServer *s_server = nullptr;
};
