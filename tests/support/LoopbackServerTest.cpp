/*
 * One loopback program serves the whole suite; before each test it must still be running and have
 * its faults and log reset.
 */
#include "LoopbackServerTest.h"

void LoopbackServerTest::SetUpTestSuite()
{
    s_server = new LoopbackServer;
    ASSERT_TRUE(s_server->start());
}

void LoopbackServerTest::TearDownTestSuite()
{
    delete s_server;
    s_server = nullptr;
}

void LoopbackServerTest::SetUp()
{
    TestSandbox::SetUp();
    ASSERT_TRUE(s_server && s_server->isRunning());
    ASSERT_TRUE(s_server->reset());
}
