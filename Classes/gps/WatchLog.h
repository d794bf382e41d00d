#pragma once

#include <QLoggingCategory>

// The watch link's detail lines ("pinlore.watch"); warnings show by default.
Q_DECLARE_LOGGING_CATEGORY(lcWatch)
