#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The app package: its read-only resources (Sandbox::resources()) and the
// package information in Info.plist. The information is read once per
// resource folder and kept.
// Threads: any thread; the cached Info.plist takes its own lock.
class Bundle
{
public:
    static QString resourcePath();

    // The whole Info.plist dictionary, and one value of it (invalid when
    // missing).
    static QVariantMap infoDictionary();
    static QVariant infoValue(const QString &key);

    // "CFBundleIdentifier", "CFBundleVersion", "AppstoreApplicationID" as
    // text (empty when missing).
    static QString bundleIdentifier();
    static QString bundleVersion();
    static QString appstoreApplicationID();
    // "ZRLogging": the package allows the diagnostic log; missing means no.
    static bool loggingEnabled();

    // The path of "<name>.<type>" in the package (type may be empty, or
    // already part of the name), or a null QString when there is no such
    // file or folder. Names that would leave the package are refused.
    static QString pathForResource(const QString &name, const QString &type = QString());
    // A packaged picture by name: Images/<name>.png (or .jpg), else
    // <name>.png (or .jpg); the name may carry its extension. A null QString
    // when there is none.
    static QString pathForPicture(const QString &name);
};
