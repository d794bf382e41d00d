#include "TestSandbox.h"

#include "SharedInstance.h"
#include "SingletonRegistry.h"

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
