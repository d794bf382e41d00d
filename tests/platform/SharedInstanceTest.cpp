#include "TestSandbox.h"

#include "ResettableState.h"
#include "SharedInstance.h"
#include "SingletonRegistry.h"

#include <cstdlib>
#include <unistd.h>

#include <typeindex>
#include <vector>

namespace {

bool s_storeAlive = false;
bool s_storeAliveWhenClientWent = false;

// A store that a client takes in its making, and uses until its end.
struct Store
{
    Store() { s_storeAlive = true; }
    ~Store() { s_storeAlive = false; }
    static Store &shared()
    {
        static SharedInstance<Store> instance;
        return instance.get([] { return std::make_unique<Store>(); });
    }
};

struct Client
{
    Store &store = Store::shared();
    ~Client() { s_storeAliveWhenClientWent = s_storeAlive; }
    static Client &shared()
    {
        static SharedInstance<Client> instance;
        return instance.get([] { return std::make_unique<Client>(); });
    }
};

// The same pair for a process that ends by exit() without tearing its
// instances down (as Qt ends it when the display goes): the client's static
// is made first, the store's within its making, so static destruction would
// take the store first. Any destruction at the process's end ends the child
// with a code of its own.
struct ExitStore
{
    ~ExitStore() { ::_exit(3); }
    static ExitStore &shared()
    {
        static SharedInstance<ExitStore> instance;
        return instance.get([] { return std::make_unique<ExitStore>(); });
    }
};

struct ExitClient
{
    ExitStore &store = ExitStore::shared();
    ~ExitClient() { ::_exit(4); }
    static ExitClient &shared()
    {
        static SharedInstance<ExitClient> instance;
        return instance.get([] { return std::make_unique<ExitClient>(); });
    }
};

struct ExitState
{
    ExitClient &client = ExitClient::shared();
    ~ExitState() { ::_exit(5); }
    void reset() { }
};

} // namespace

class SharedInstanceTest : public TestSandbox
{
};

// What a shared instance takes in its making outlives it, however the
// instances go: all at once, all objects, or one by one.
TEST_F(SharedInstanceTest, WhatAnInstanceTookInItsMakingGoesAfterIt)
{
    const std::vector<std::type_index> clientThenStore { typeid(Client), typeid(Store) };
    for (int way = 0; way < 2; ++way) {
        Client::shared();
        s_storeAliveWhenClientWent = false;
        SingletonRegistry::noteDestroyed();
        if (way == 0)
            SingletonRegistry::resetAll();
        else
            SingletonRegistry::destroyInstances();
        EXPECT_TRUE(s_storeAliveWhenClientWent) << "way " << way;
        EXPECT_FALSE(s_storeAlive);
        EXPECT_EQ(SingletonRegistry::takeDestroyed(), clientThenStore) << "way " << way;
    }

    // One by one, in the order asked; a type without an instance is no fault.
    Client::shared();
    SingletonRegistry::noteDestroyed();
    SingletonRegistry::destroy<Store>();
    SingletonRegistry::destroy<Store>();
    EXPECT_FALSE(s_storeAlive);
    SingletonRegistry::destroy<Client>();
    EXPECT_EQ(
        SingletonRegistry::takeDestroyed(), (std::vector<std::type_index> { typeid(Store), typeid(Client) }));
}

// The process's end destroys no shared instance and no process-wide state:
// each would go in the reverse order of first use, before or after what it
// uses, from whichever thread called exit() and under threads still at
// work. The end of a run tears them down in its own order first.
TEST(SharedInstanceExitTest, TheProcessEndDestroysNoInstance)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static ResettableState<ExitState> state;
            state.get();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
