// The realtime database's event stream, fed in two pieces split at the first
// byte's value; each "put" event's value goes, as the app's observers hand it
// on, into the rule book's content replacement (locations and combinations
// by turns) on a store in a scratch home. Also a one-shot reply.
#include "DatabaseFactory.h"
#include "EventStreamParser.h"
#include "FirebaseManager.h"
#include "FuzzSupport.h"
#include "HttpRealtimeDatabase.h"
#include "NetworkState.h"
#include "Sandbox.h"
#include "ShellServices.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace {

// Stands in for the transport only: values reach the observers of each path
// as the real database hands them over on the main thread.
class DeliveredValues : public RealtimeDatabase
{
public:
    Handle observe(const QString &path, ValueHandler handler) override
    {
        m_handlers[path] = std::move(handler);
        return ++m_next;
    }
    void getValue(const QString &path, ValueHandler handler) override
    {
        m_handlers[path] = std::move(handler);
    }
    void removeObserver(Handle) override { }
    void removeAllObservers(const QString &path) override { m_handlers.erase(path); }

    void deliver(const QString &path, const QJsonValue &value)
    {
        const auto it = m_handlers.find(path);
        if (it != m_handlers.end()) {
            const ValueHandler handler = it->second;
            handler(value);
        }
    }

private:
    std::map<QString, ValueHandler> m_handlers;
    Handle m_next = 0;
};

std::shared_ptr<DeliveredValues> database()
{
    static const std::shared_ptr<DeliveredValues> instance = [] {
        (void)FuzzSupport::appHome();
        NetworkState::setForcedLevel(NetworkState::WiFi);
        auto db = std::make_shared<DeliveredValues>();
        ShellServices::shared().setDatabase(db);
        FirebaseManager::shared().configure();
        FirebaseManager::shared().fetchLocationsWithCompletion([] {});
        return db;
    }();
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const std::shared_ptr<DeliveredValues> db = database();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = size ? qsizetype(data[0]) % (bytes.size() + 1) : 0;
    EventStreamParser parser;
    int puts = 0;
    for (const QByteArray &piece : { bytes.left(split), bytes.mid(split) }) {
        for (const EventStreamParser::Event &event : parser.feed(piece)) {
            if (event.name != QLatin1String("put"))
                continue;
            const QJsonValue value = HttpRealtimeDatabase::putValue(event.data);
            if (!value.isUndefined())
                db->deliver(
                    puts++ % 2 ? FirebaseManager::kCombinationsPath : FirebaseManager::kLocationsPath, value);
        }
    }
    db->deliver(FirebaseManager::kLocationsPath, HttpRealtimeDatabase::replyValue(bytes));
    // What the screens read next.
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(DatabaseFactory::kRulesModule);
    (void)dao->allLocations();
    (void)dao->allCombinations();
    return 0;
}
