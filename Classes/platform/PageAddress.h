#pragma once

#include "AppConfig.h"

#include <QUrl>

// The address of a web page the app opens that an installation may name
// itself: the setting when it names one ("{language}" in it becomes the
// app's language, "en", "de", ...), else the localised text of a resource
// key. Any thread.
namespace PageAddress {

QUrl resolve(const ConfigKey &setting, const QString &fallbackTextKey);

} // namespace PageAddress
