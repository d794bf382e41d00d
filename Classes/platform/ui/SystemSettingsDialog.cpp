/*
 * Builds a preferences dialog from the settings bundle's specifier list, with one combo box per
 * multi-value entry and an optional region combo after them. Construction reads the current values
 * from the user defaults and the app config. selectedValue and selectValue read and set the shown
 * choices by key. apply compares each choice with what was stored, writes only the differences,
 * synchronises, and posts one change notification listing the changed keys before accepting. A
 * static function-local list shared by every dialog holds the region countries, so
 * setRegionCountries must run before a dialog is built.
 */
#include "SystemSettingsDialog.h"

#include "AppConfig.h"
#include "Bundle.h"
#include "CountryNames.h"
#include "DesktopPalette.h"
#include "DeviceInfo.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "PropertyList.h"
#include "SystemSettings.h"
#include "UserDefaults.h"
#include "ViewController.h"
#include "Window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Yields an empty list when the bundle has no Root.plist, or when the plist lacks a
// PreferenceSpecifiers array; the dialog then shows no entries.
QVariantList settingsBundleEntries()
{
    const QString path
        = Bundle::pathForResource(QStringLiteral("Settings.bundle/Root"), QStringLiteral("plist"));
    if (path.isEmpty())
        return {};
    return PropertyList::read(path).toMap().value(QStringLiteral("PreferenceSpecifiers")).toList();
}

// Values compare as numbers when both are numbers ("3" and 3 are one choice).
bool sameValue(const QVariant &a, const QVariant &b)
{
    bool numberA = false;
    bool numberB = false;
    // Both sides go through their string form, so "03", "3" and the number 3 all compare equal,
    // while "true" and true fall back to matching as strings.
    const qint64 x = a.toString().toLongLong(&numberA);
    const qint64 y = b.toString().toLongLong(&numberB);
    if (numberA && numberB)
        return x == y;
    return a.toString() == b.toString();
}

// A single list kept for the whole process; every dialog built later reads whatever was last set.
QStringList &regionCountries()
{
    static QStringList codes;
    return codes;
}

} // namespace

QString SystemSettingsDialog::regionKey()
{
    return SystemSettings::kRegionKey;
}

void SystemSettingsDialog::setRegionCountries(const QStringList &codes)
{
    regionCountries() = codes;
}

SystemSettingsDialog::SystemSettingsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SystemSettingsDialog"));
    setPalette(DesktopPalette::resolved());
    setWindowTitle(Localization::text(QStringLiteral("SystemSettingsTitle")));
    build();
}

SystemSettingsDialog *SystemSettingsDialog::open(QWidget *parent)
{
    // Tracks the last dialog opened; the QPointer turns null once the dialog deletes itself on
    // close.
    static QPointer<SystemSettingsDialog> shown;
    if (shown && shown->isVisible()) {
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    // Without a parent the dialog attaches to the key window, so the window-modal dialog blocks
    // that window.
    auto *dialog = new SystemSettingsDialog(parent ? parent : Window::keyWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    shown = dialog;
    return dialog;
}

void SystemSettingsDialog::build()
{
    auto *layout = new QVBoxLayout(this);
    // The title once more inside: a desktop that attaches a modal dialog to
    // its window draws no title bar for it.
    auto *title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("preferencesTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addSpacing(6);
    // Wide enough that a title bar shows the whole title beside its
    // buttons, instead of "Programm…stellungen".
    QFont barFont = font();
    barFont.setBold(true);
    // Example: a title 250 pixels wide in the bold font needs 250 + 160 = 410, which is more than
    // 360, so the dialog is at least 410 wide.
    setMinimumWidth(
        std::max(kLeastWidth, QFontMetrics(barFont).horizontalAdvance(windowTitle()) + kTitleBarButtonsRoom));
    QFormLayout *form = nullptr;
    const UserDefaults &defaults = UserDefaults::standard();
    for (const QVariant &item : settingsBundleEntries()) {
        const QVariantMap entry = item.toMap();
        const QString type = entry.value(QStringLiteral("Type")).toString();
        const QString title = Localization::text(entry.value(QStringLiteral("Title")).toString());
        if (type == QLatin1String("PSGroupSpecifier")) {
            auto *heading = new QLabel(title, this);
            QFont font = heading->font();
            font.setBold(true);
            heading->setFont(font);
            layout->addWidget(heading);
            // Clearing the form makes the next multi-value entry start a fresh form below this
            // heading instead of joining the previous group.
            form = nullptr;
            continue;
        }
        const QString key = entry.value(QStringLiteral("Key")).toString();
        const QVariantList values = entry.value(QStringLiteral("Values")).toList();
        const QVariantList titles = entry.value(QStringLiteral("Titles")).toList();
        // Only the multi-value entries have a stand-in; the bundle has no others.
        if (type != QLatin1String("PSMultiValueSpecifier") || key.isEmpty() || values.isEmpty())
            continue;
        if (!form) {
            form = new QFormLayout;
            form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            layout->addLayout(form);
        }
        // stored stays an invalid QVariant when the user defaults have no value for the key; apply
        // relies on this to tell an untouched default apart.
        Entry row { key, values, defaults.objectForKey(key), new QComboBox(this) };
        row.choice->setObjectName(key);
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Titles shorter than Values fall back to the raw value's text for the missing rows.
            const QString text = i < titles.size() ? titles.at(i).toString() : values.at(i).toString();
            row.choice->addItem(Localization::text(text));
        }
        const QVariant shown
            = row.stored.isValid() ? row.stored : entry.value(QStringLiteral("DefaultValue"));
        // There is no break, so when several values match, the last one is selected; with no match
        // the combo keeps its first item.
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (sameValue(values.at(i), shown))
                row.choice->setCurrentIndex(int(i));
        }
        // The index shown at build time, compared by apply when nothing was stored.
        row.initial = row.choice->currentIndex();
        form->addRow(title, row.choice);
        m_entries.append(row);
    }
    buildRegion(layout);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Localization::text(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Localization::text(QStringLiteral("Cancel")));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { apply(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

void SystemSettingsDialog::buildRegion(QVBoxLayout *layout)
{
    // The region section exists only when the app has supplied countries; m_region stays null
    // otherwise, and every method checks for that.
    if (regionCountries().isEmpty())
        return;
    auto *heading = new QLabel(Localization::text(QStringLiteral("Settings-Region")), this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    m_region = new QComboBox(this);
    m_region->setObjectName(regionKey());
    m_region->setAccessibleName(heading->text());
    const QString locale = DeviceInfo::localeCountryCode();
    // The first item stands for the system setting and carries an empty string as its data; %1
    // becomes the locale country's name, or the "none" text when the locale has no country.
    m_region->addItem(Localization::text(QStringLiteral("Settings-RegionSystem"))
                          .replace(QStringLiteral("%1"),
                              locale.isEmpty() ? Localization::text(QStringLiteral("Settings-RegionNone"))
                                               : CountryNames::name(locale)),
        QString());
    QStringList codes = regionCountries();
    // Normalised the same way selectValue normalises its input, so " de" in the file matches the
    // code DE.
    m_storedRegion = AppConfig::shared().value(kRegionCountry).trimmed().toUpper();
    // A country set by hand that the list lacks still shows as it is.
    if (!m_storedRegion.isEmpty() && !codes.contains(m_storedRegion))
        codes.append(m_storedRegion);
    QStringList names;
    for (const QString &code : std::as_const(codes))
        names.append(CountryNames::name(code));
    // The countries appear sorted by their collated display names, each item carrying its code as
    // data.
    for (const qsizetype i : CountryNames::collatedOrder(names))
        m_region->addItem(names.at(i), codes.at(i));
    // findData returns -1 when the stored code has no item, and the max then falls back to the
    // system-setting item.
    m_region->setCurrentIndex(std::max(0, m_region->findData(m_storedRegion)));
    layout->addWidget(m_region);
    auto *note = new QLabel(Localization::text(QStringLiteral("Settings-RegionNote")), this);
    note->setObjectName(QStringLiteral("regionNote"));
    note->setWordWrap(true);
    layout->addWidget(note);
    // The environment (PINLORE_REGION_COUNTRY) decides over the file: the
    // choice would not take effect, so it is shown but not offered.
    if (AppConfig::shared().isSetOutsideFile(kRegionCountry))
        m_region->setEnabled(false);
}

QStringList SystemSettingsDialog::keys() const
{
    QStringList list;
    for (const Entry &entry : m_entries)
        list.append(entry.key);
    // The region key always comes after the bundle keys.
    if (m_region)
        list.append(regionKey());
    return list;
}

QVariant SystemSettingsDialog::selectedValue(const QString &key) const
{
    if (m_region && key == regionKey())
        return m_region->currentData();
    for (const Entry &entry : m_entries) {
        if (entry.key == key)
            return entry.values.value(entry.choice->currentIndex());
    }
    return {};
}

bool SystemSettingsDialog::selectValue(const QString &key, const QVariant &value)
{
    if (m_region && key == regionKey()) {
        // Returns false and leaves the selection unchanged when no item carries the normalised
        // code.
        const int index = m_region->findData(value.toString().trimmed().toUpper());
        if (index >= 0)
            m_region->setCurrentIndex(index);
        return index >= 0;
    }
    for (const Entry &entry : m_entries) {
        if (entry.key != key)
            continue;
        for (qsizetype i = 0; i < entry.values.size(); ++i) {
            if (sameValue(entry.values.at(i), value)) {
                entry.choice->setCurrentIndex(int(i));
                return true;
            }
        }
    }
    return false;
}

QStringList SystemSettingsDialog::apply()
{
    UserDefaults &defaults = UserDefaults::standard();
    QStringList changed;
    for (const Entry &entry : m_entries) {
        // Read by index into the bundle's Values, which build filled in the same order as the
        // combo items.
        const QVariant value = entry.values.value(entry.choice->currentIndex());
        // A choice left as it was stays unwritten: the launch treats a
        // missing key differently from a chosen one.
        if (entry.stored.isValid() ? sameValue(entry.stored, value)
                                   : entry.choice->currentIndex() == entry.initial)
            continue;
        defaults.setObject(value, entry.key);
        changed.append(entry.key);
    }
    // A disabled region combo is never written, since the environment overrides the file anyway.
    if (m_region && m_region->isEnabled()) {
        const QString region = m_region->currentData().toString();
        // The region is reported as changed only if writing the config file succeeds.
        if (region != m_storedRegion && AppConfig::shared().setFileValue(kRegionCountry, region))
            changed.append(regionKey());
    }
    // Nothing is synchronised and no notification is posted when every choice is unchanged.
    if (!changed.isEmpty()) {
        defaults.synchronize();
        NotificationCenter::defaultCenter().post(SystemSettings::kChangedNotification, QVariant(),
            QVariantMap { { QStringLiteral("keys"), changed } });
    }
    // The dialog closes on OK even when nothing changed.
    accept();
    return changed;
}
