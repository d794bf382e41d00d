#include "MailSettings.h"

#include "Sandbox.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// The file first, the environment over it.
QString setting(QSettings &file, const char *key, const QString &fallback = QString())
{
    const QByteArray env = QByteArray("PINLORE_MAIL_") + QByteArray(key).toUpper();
    if (qEnvironmentVariableIsSet(env.constData()))
        return qEnvironmentVariable(env.constData());
    return file.value(QStringLiteral("mail/") + QString::fromLatin1(key), fallback).toString();
}

} // namespace

MailSettings MailSettings::current()
{
    QSettings file(Sandbox::library() + QStringLiteral("/pinlore.conf"), QSettings::IniFormat);
    MailSettings s;
    s.server = setting(file, "server").trimmed();
    s.username = setting(file, "username");
    s.password = setting(file, "password");
    s.from = setting(file, "from", QStringLiteral("pinlore@localhost")).trimmed();
    s.caFile = setting(file, "ca_file");
    const QString enabled = setting(file, "enabled", QStringLiteral("true")).trimmed().toLower();
    s.enabled = !(
        enabled == QLatin1String("false") || enabled == QLatin1String("0") || enabled == QLatin1String("no"));
    return s;
}
