#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariantList>

class QComboBox;
class QVBoxLayout;

// The phone's settings page of the app, as a desktop preferences dialog:
// drawn from the package's settings bundle (Settings.bundle/Root.plist),
// one choice per multi-value entry, each showing the value stored in the
// user defaults under the entry's key (else its default). OK writes the
// changed keys and synchronises the user defaults, then posts
// SystemSettings::kChangedNotification with the changed keys as "keys" in the user info.
//
// Below them, the region a phone keeps in its system settings: the locale's
// country ("System setting") or one of the countries the app offers in
// full, named in the app's language. It is the setting region/country of
// pinlore.conf; a change is reported as the key "region/country".
// Main thread only.
class SystemSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SystemSettingsDialog(QWidget *parent = nullptr);

    // The dialog is at least this wide, and as wide as its title in a
    // window manager's bold title font with room for the title bar's
    // buttons (close, maximise, minimise) and its margins.
    static constexpr int kLeastWidth = 360;
    static constexpr int kTitleBarButtonsRoom = 160;

    // The key the notification uses for a changed region.
    static QString regionKey();
    // The countries the region choice offers (two-letter codes), set once by
    // the app before a dialog is made.
    static void setRegionCountries(const QStringList &codes);

    // Opens the dialog over the key window (one at a time) and returns it.
    static SystemSettingsDialog *open(QWidget *parent = nullptr);

    // The keys the dialog offers, in the bundle's order.
    QStringList keys() const;
    // The choice shown for a key; selectValue picks the entry whose value it
    // is (false when the key or the value is not offered).
    // The region appears under regionKey(): "" for the system setting, else
    // the country code.
    QVariant selectedValue(const QString &key) const;
    bool selectValue(const QString &key, const QVariant &value);

    // Writes the changed keys, posts the notification and closes; returns
    // the keys that changed.
    QStringList apply();

private:
    struct Entry
    {
        QString key;
        QVariantList values;
        QVariant stored;
        QComboBox *choice = nullptr;
        int initial = -1;
    };

    void build();
    void buildRegion(QVBoxLayout *layout);

    QComboBox *m_region = nullptr;
    QString m_storedRegion;
    QList<Entry> m_entries;
};
