#pragma once

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QString>

// The app program of the build tree, for tests that run it as a user would.
inline QString appProgramPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Classes/pinlore");
}

// The environment the app program runs in from a test: headless, with
// `home` as its sandbox root (and its watch socket) and `lang` as the only
// language setting, so that neither the machine's display, its locale nor
// its logging rules reach it.
inline QProcessEnvironment appProgramEnvironment(const QString &home, const QString &lang)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "LC_ALL", "LC_MESSAGES", "LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY",
             "QT_LOGGING_RULES", "QT_MESSAGE_PATTERN", "PINLORE_REGION_COUNTRY" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), lang);
    environment.insert(QStringLiteral("PINLORE_HOME"), home);
    // Its own watch socket, apart from a running app's and other tests'.
    environment.insert(QStringLiteral("PINLORE_WATCH_SOCKET"), home + QStringLiteral("/watch.sock"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}
