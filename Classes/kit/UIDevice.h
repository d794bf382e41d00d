#pragma once

#include <QString>

// What identifies this device: its hardware address and the digest made from
// it, a random identifier kept in the keychain, the machine and model name,
// and the screen type from which screens pick pictures and font sizes. The
// facts come from DeviceInfo, so tests can set them.
// Threads: any thread. The cached machine name takes its own lock, and
// creating the keychain identifier is done once even when several threads
// ask at the same moment.
class UIDevice
{
public:
    static UIDevice &currentDevice();

    // The hardware address as "%02X:%02X:%02X:%02X:%02X:%02X", or a null text.
    QString iAMacaddress() const;
    // The device identifier: the MD5 digest of the address text; null
    // without an address.
    QString uniqueGlobalDeviceIdentifierMacAddress() const;
    // The digest of the address text followed by the bundle identifier; null
    // without an address.
    QString uniqueDeviceIdentifierMacAddress() const;

    // The keychain identifier, created when there is none yet.
    QString uniqueDeviceIdentifier() const;
    // The identifier stored in the keychain (service: bundle identifier,
    // account "uuid"), or a null text.
    QString UUID(QString *error = nullptr) const;
    // A new random identifier (32 lower-case hexadecimal digits), stored in
    // the keychain; null when it could not be stored.
    QString createUUID(QString *error = nullptr) const;

    // The hardware machine name, read once; "Unknown" when there is none.
    QString platform() const;
    // The model name for known machine names, else the machine name.
    QString platformString() const;

    // 1 to 6 for the known phone screens by native height, else 0.
    static int getCurrentScreenType();
    static bool isIPhoneXFamily();
    static double getFontSizeForCurrentScreenType();
    // size + size × percent / 100 on the larger screen types (3 to 6).
    static double getIncreasedFontSizeFromSize(double size, double percent);

private:
    UIDevice() = default;
};
