#pragma once

#include <QString>
#include <QStringList>

// The localised texts of the scorecard documents. A key without a text
// gives the empty text (never the key), as every document expects. Any
// thread.
namespace DocumentTexts {

QString text(const QString &key);

// "%@" in the key's text replaced by `argument`.
QString format(const QString &key, const QString &argument);
// Each "%@" in turn replaced by the next argument.
QString format(const QString &key, const QStringList &arguments);

} // namespace DocumentTexts
