/*
 * Builds both accounts' configurations from the shared settings and strips trailing slashes from
 * the server addresses, so a path can be joined with one '/'.
 */
#include "ParseConfiguration.h"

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
    return {config.value(ParseSettings::kApplicationId), config.value(ParseSettings::kClientKey),
            withoutTrailingSlash(config.value(ParseSettings::kServerUrl))};
}

ParseConfiguration ParseConfiguration::contentAccount()
{
    const AppConfig &config = AppConfig::shared();
    return {config.value(ParseSettings::kContentApplicationId), config.value(ParseSettings::kContentClientKey),
            withoutTrailingSlash(config.value(ParseSettings::kContentServerUrl))};
}
