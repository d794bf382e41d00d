#include "ParseConfiguration.h"

#include "ShellConfig.h"

namespace {

QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

ParseConfiguration ParseConfiguration::liveAccount()
{
    const AppConfig &config = AppConfig::shared();
    return { config.value(ShellConfig::kBackendApplicationId), config.value(ShellConfig::kBackendClientKey),
        withoutTrailingSlash(config.value(ShellConfig::kBackendServerUrl)) };
}

ParseConfiguration ParseConfiguration::contentAccount()
{
    const AppConfig &config = AppConfig::shared();
    return { config.value(ParseSettings::kContentApplicationId),
        config.value(ParseSettings::kContentClientKey),
        withoutTrailingSlash(config.value(ParseSettings::kContentServerUrl)) };
}
