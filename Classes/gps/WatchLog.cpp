#include "WatchLog.h"

// Defines the watch link's logging category, showing warnings and above by default.
Q_LOGGING_CATEGORY(lcWatch, "pinlore.watch", QtWarningMsg)
