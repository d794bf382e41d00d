#pragma once

#include "AppConfig.h"

// The pinlore.conf settings of the rule book.
namespace RulesConfig {
// The page "Rule Changes 2023" opens; "{language}" becomes the app's
// language. Empty: the address in the localised texts
// ("2023RulesChangesUrl"). The run command points it at the loopback
// services' page.
inline const ConfigKey kRuleChangesUrl { "rules", "changes_url", "" };
} // namespace RulesConfig
