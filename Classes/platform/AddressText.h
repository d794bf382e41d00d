#pragma once

#include <QString>
#include <QUrl>

// An address as the console may show it: without the user, password and
// fragment, and without the query items that carry keys, tokens, passwords,
// signatures or sessions. Any thread.
namespace AddressText {

QString withoutSecrets(const QUrl &url);

} // namespace AddressText
