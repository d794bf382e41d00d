#pragma once

#include <QString>

// What the modules share through the application delegate: the flags of
// start-up and of the screens, the interface language index, the country
// gate and a few small helpers. One instance for the whole run (the
// delegate's); plain fields, read and written on the main thread only.
class AppState
{
public:
    static AppState &shared();

    // User-defaults keys owned here.
    static inline const QString kUserEmailId = QStringLiteral("UserEmailId");
    static inline const QString kUserOldEmailId = QStringLiteral("UserOldEmailId");
    static inline const QString kVersionNumber = QStringLiteral("version_number");
    // The stored key is spelled this way on every installed phone.
    static inline const QString kGlobalIdentifier = QStringLiteral("global_idenifier");

    int gameType = 0;
    int applicationLanguage = 0;
    unsigned supportedOrientationMask = 2;
    bool isLaunchInProgress = false;
    bool isFirstLaunch = false;
    bool bModuleLoadedFinished = false;
    bool bStartViewAccessed = false;
    int nModuleAccessed = -1;
    bool isTargetHasWatchApp = false;
    bool isFirstCallMade = false;
    bool isGPSMeasurementStarted = false;
    bool isGPS_Scorecard_Active = false;
    int prevAccuracy = 0;
    bool isAlarmTypeVibration = false;
    bool isPlayerSignature = false;
    bool isCounterSignature = false;
    bool isCounterSelection = false;
    bool isPrint = false;
    QString sSelectedCounter;
    QString sFileName;

    // The stored user id, or "" (never a null text).
    static QString getUUID();
    static QString getOldUUID();

    // YES exactly for the six men's tee keys (exact comparison).
    static bool checkPropertyForHERREN(const QString &key);
    // The localised name of the active course's tee colour at the index;
    // "" outside the list or for an unknown colour.
    static QString getColorTitleForIndex(int index);
    int applicationLanguageForModule(int module) const { return applicationLanguage; }

    // The language index from "language_preference", registering or storing
    // one from the device language when there is none.
    void registerLanguage();
    void loadSettings();
    void saveSettings();
    // "version_number" and "global_idenifier" into the user defaults.
    static void setApplicationVersion();

    // YES when the device's country is one where the whole suite is offered.
    static bool isSuiteAvailableInCountry();
    static bool isSuiteAvailableInCountry(const QString &countryCode);

    // Whether Documents/data/favoredClubs holds a club with this id.
    static bool checkClubExists(qint64 clubId);
    // Makes the club of every favourite course a favourite club too: each
    // club not listed yet is asked of the directory by its id and added
    // when the reply names that club. One blocking request per missing
    // club, so it belongs on a worker thread; the list of clubs itself
    // changes on the main thread. No screen starts it.
    static void storeGolfClubsFromPlaces();
};
