#pragma once

#include "AppConfig.h"

// The pinlore.conf settings of the watch link.
namespace WatchConfig {
// The local socket the watch peer connects to ([watch] socket, or
// PINLORE_WATCH_SOCKET). Empty: "pinlore-watch.sock" in the user's runtime
// folder ($XDG_RUNTIME_DIR), else in a private folder of this user under the
// temporary folder.
inline const ConfigKey kSocket { "watch", "socket", "" };
} // namespace WatchConfig
