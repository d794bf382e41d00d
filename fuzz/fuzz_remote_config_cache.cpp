// The remote configuration's cache file in Caches, as a start within the
// expiration reads it instead of asking the service, and the launch then
// takes the language list from it.
#include "FuzzSupport.h"
#include "HttpRemoteConfig.h"
#include "Sandbox.h"

#include <QFile>

#include <chrono>
#include <future>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    (void)FuzzSupport::appHome();
    if (!FuzzSupport::writeAppFile(
            Sandbox::caches() + QStringLiteral("/remote-config.json"), FuzzSupport::bytes(data, size)))
        return 0;
    // No address: only the cache can answer. Any age counts as fresh.
    auto config = std::make_shared<HttpRemoteConfig>(QUrl(), 1);
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    config->fetch(
        std::numeric_limits<int>::max(), [done](RemoteConfigClient::FetchStatus status, const QString &) {
            done->set_value(status == RemoteConfigClient::FetchStatus::Success);
        });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        std::abort();
    if (result.get()) {
        config->activate();
        (void)config->stringValue(QStringLiteral("available_languages"));
        (void)config->textValue(QStringLiteral("available_languages"));
    }
    return 0;
}
