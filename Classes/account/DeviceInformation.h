#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The block of device information that ends every support mail, as HTML:
// nine lines of a bold label and a value, so that support can tell on which
// device, system, app version, region and language a problem arose.
// Threads: any.
class DeviceInformation
{
public:
    // What the block shows, gathered at one moment.
    struct Facts
    {
        QString deviceName;
        QString systemVersion;
        QString model;
        QString identifier;
        QString appVersion;
        QDateTime date;
        QString regionName; // empty when the locale has no region
        QString firstLanguage;
        bool locationServicesEnabled = false;
    };

    // The block for `identifier` (the device identifier, or the user id of
    // the support form), with the other facts read now from the device.
    static QString deviceInformationHTML(const QString &identifier);

    static Facts currentFacts(const QString &identifier);
    // The language the app runs in, as the phone reports it to the app: the
    // first of the app's languages, else the device's first preferred
    // language, else the language of the texts.
    static QString appLanguage(const QStringList &devicePreferred);
    // The block for the given facts, labels from the localisation tables.
    static QString html(const Facts &facts);
    // The date as the platform writes a date by default:
    // "2024-03-05 14:07:09 +0000" (universal time).
    static QString dateText(const QDateTime &date);
};
