#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariantList>

class QComboBox;

// The phone's settings page of the app, as a desktop preferences dialog:
// drawn from the package's settings bundle (Settings.bundle/Root.plist),
// one choice per multi-value entry, each showing the value stored in the
// user defaults under the entry's key (else its default). OK writes the
// changed keys and synchronises the user defaults, then posts
// SystemSettings::kChangedNotification with the changed keys as "keys" in the user info.
// Main thread only.
class SystemSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SystemSettingsDialog(QWidget *parent = nullptr);

    // Opens the dialog over the key window (one at a time) and returns it.
    static SystemSettingsDialog *open(QWidget *parent = nullptr);

    // The keys the dialog offers, in the bundle's order.
    QStringList keys() const;
    // The choice shown for a key; selectValue picks the entry whose value it
    // is (false when the key or the value is not offered).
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

    QList<Entry> m_entries;
};
