#pragma once

#include "ZRDataItem.h"

#include <QString>
#include <QVariantList>

#include <functional>

// The course choice's first-use unit check: when the settings record has no
// "unitSetting" yet, the unit of the device's country (from the packaged
// country list, entries with "CountryCode" and "Unit") is put into the
// record through its untyped setter, so it is not saved until the record's
// next save, and the user is told which unit is in use. A country that is
// not listed leaves the setting unset, so the check repeats next time.
// Any thread (the record guards itself), but for presentSettings.
class AlertController;
class ViewController;

class UnitCheck
{
public:
    // The "Unit" of the first entry with that country code; empty when none.
    static QString unitForCountry(const QVariantList &countryList, const QString &countryCode);
    // The packaged "countrylist.plist"; empty when it cannot be read.
    static QVariantList packagedCountryList();
    // False, changing nothing, when the record holds "unitSetting" already.
    // Otherwise sets it from the country when the country is listed and
    // returns true: the user is to be told.
    static bool setUnitSetting(
        const ZRDataItem::Ptr &settings, const QVariantList &countryList, const QString &countryCode);
    // The key of the unit's name inside the alert's sentence (its "#"):
    // "AlertUnitTextMeter" for "Meter", else "AlertUnitTextYard". The unit's
    // own titles ("97-ScorecardMeter") are capitalised as titles in most
    // languages, which reads wrong mid-sentence ("affichées en Mètres").
    static QString unitNameKey(const ZRDataItem::Ptr &settings);
    // The alert's "Change": the settings screen, modally over the given
    // screen. A screen built while another shows (the GPS tab is made behind
    // the start screen) is not on the window, and the settings would stay
    // out of sight until the user left that screen; they then go over what
    // the window shows. Main thread.
    static void presentSettings(ViewController *presenter);
    // The alert that tells the unit just set: "3910-AlertUnitTitle", the
    // message with the unit's name, "3912-ButtonAlertChange" (runs change)
    // and "275-OK", which Return presses: the unit taken is what most keep.
    static AlertController *unitAlert(std::function<void()> change);
};
