#include "AppConfig.h"
#include "AppState.h"
#include "DeviceInfo.h"
#include "Localization.h"
#include "ProgramEntry.h"
#include "ScreenShot.h"
#include "SystemSettingsDialog.h"
#include "TestSandbox.h"
#include "UserDefaults.h"
#include "ViewController.h"
#include "ViewControllerAlerts.h"
#include "Window.h"
#include "ZRDataItem.h"
#include "ZRSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>

#include <memory>

namespace {

// The app's page of the system settings, as a user meets it: opened where
// the app opens the system settings (and with Ctrl+,), changed, confirmed;
// the app then follows as its start does.
class SystemSettingsTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // A run that started in English with metres, as the program entry
        // leaves it.
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setObject(QStringList { "en" }, "AppleLanguages");
        defaults.setInteger(1, "unit_preference");
        defaults.synchronize();
        ZRSettings::sharedInstanceOf()->addObjectProperty("unitSetting", "Meter");
        ProgramEntry::followSystemSettings(&m_owner, [this] { ++m_relaunches; });
        m_window = std::make_unique<Window>();
        m_window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        m_window.reset();
        TestSandbox::TearDown();
    }

    static SystemSettingsDialog *shownDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<SystemSettingsDialog *>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    static QPushButton *button(SystemSettingsDialog *dialog, QDialogButtonBox::StandardButton which)
    {
        auto *box = dialog->findChild<QDialogButtonBox *>();
        return box ? box->button(which) : nullptr;
    }

    QObject m_owner;
    int m_relaunches = 0;
    std::unique_ptr<Window> m_window;
};

TEST_F(SystemSettingsTest, DialogChangesLanguageAndUnitAndTheAppFollows)
{
    // Where the app opens the system settings.
    ViewControllerAlerts::openIOSSettings();
    SystemSettingsDialog *dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Drawn from the package's settings bundle: language 1-11, then the unit.
    EXPECT_EQ(dialog->keys(), (QStringList { "language_preference", "unit_preference" }));
    auto *language = dialog->findChild<QComboBox *>("language_preference");
    auto *unit = dialog->findChild<QComboBox *>("unit_preference");
    ASSERT_TRUE(language && unit);
    EXPECT_EQ(language->count(), 11);
    EXPECT_EQ(language->itemText(2), QString("Deutsch"));
    // Nothing stored for the language: the bundle's default (English) shows.
    EXPECT_EQ(language->currentText(), QString("English"));
    EXPECT_EQ(unit->currentText(), QString("Metres"));
    ScreenShot::save(dialog, "SystemSettingsDialog");

    // A user picks German and yards and confirms.
    language->setCurrentIndex(2);
    unit->setCurrentIndex(1);
    button(dialog, QDialogButtonBox::Ok)->click();
    QApplication::processEvents();

    const UserDefaults &defaults = UserDefaults::standard();
    // The keys the start reads, with the values of the bundle.
    EXPECT_EQ(defaults.integerForKey("language_preference"), 3);
    EXPECT_EQ(defaults.integerForKey("unit_preference"), 2);
    // The unit follows at once: the record, its file and "unitchange".
    EXPECT_EQ(ZRSettings::sharedInstanceOf()->stringProperty("unitSetting"), QString("Yard"));
    const auto saved = ZRDataItem::load("settings");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->stringProperty("unitSetting"), QString("Yard"));
    EXPECT_TRUE(defaults.boolForKey("unitchange"));
    // The language takes a new start, which reads German.
    EXPECT_EQ(defaults.arrayForKey("AppleLanguages"), QVariantList { "de" });
    EXPECT_EQ(m_relaunches, 1);
    const Localization restarted(defaults.arrayForKey("AppleLanguages").value(0).toString());
    EXPECT_EQ(restarted.localizedString("3939-Language"), QString("Sprache"));

    // Opened again (with the desktop's shortcut), in German, it shows the
    // choices in force.
    Localization::shared().setLanguage("de");
    const QList<QShortcut *> shortcuts = m_window->findChildren<QShortcut *>();
    const auto preferences = std::find_if(shortcuts.begin(), shortcuts.end(),
        [](QShortcut *s) { return s->key() == QKeySequence(Qt::CTRL | Qt::Key_Comma); });
    ASSERT_NE(preferences, shortcuts.end());
    Q_EMIT(*preferences)->activated();
    dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QComboBox *>("language_preference")->currentText(), QString("Deutsch"));
    EXPECT_EQ(dialog->findChild<QComboBox *>("unit_preference")->currentText(), QString("Yards"));
    EXPECT_EQ(button(dialog, QDialogButtonBox::Cancel)->text(), QString("Abbrechen"));
    ScreenShot::save(dialog, "SystemSettingsDialog_de");

    // OK with nothing changed writes nothing and starts nothing again.
    button(dialog, QDialogButtonBox::Ok)->click();
    QApplication::processEvents();
    EXPECT_EQ(m_relaunches, 1);
    Localization::shared().setLanguage("en");
}

TEST_F(SystemSettingsTest, CancelAndUnchangedChoicesWriteNothing)
{
    SystemSettingsDialog *dialog = SystemSettingsDialog::open();
    ASSERT_NE(dialog, nullptr);
    // Only one dialog at a time.
    EXPECT_EQ(SystemSettingsDialog::open(), dialog);
    dialog->findChild<QComboBox *>("language_preference")->setCurrentIndex(4);
    dialog->findChild<QComboBox *>("unit_preference")->setCurrentIndex(1);
    button(dialog, QDialogButtonBox::Cancel)->click();
    QApplication::processEvents();
    const UserDefaults &defaults = UserDefaults::standard();
    EXPECT_FALSE(defaults.objectForKey("language_preference").isValid());
    EXPECT_EQ(defaults.integerForKey("unit_preference"), 1);

    // Confirmed as shown: a missing language stays missing (the device's
    // language keeps deciding), and nothing is followed.
    dialog = SystemSettingsDialog::open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->apply().isEmpty());
    EXPECT_FALSE(defaults.objectForKey("language_preference").isValid());
    EXPECT_EQ(m_relaunches, 0);
    EXPECT_EQ(ZRSettings::sharedInstanceOf()->stringProperty("unitSetting"), QString("Meter"));
}

// The region a phone keeps in its system settings: offered in the same
// dialog, as the countries of the full app in the app's language, written to
// pinlore.conf, and followed with a new start. Under en_US the full app is
// not offered until a listed country is chosen.
// The dialog names itself inside, where a desktop that attaches a modal
// dialog to its window shows no title bar, and is wide enough for a title
// bar to show its whole title ("Programmeinstellungen", not
// "Programm…stellungen"), in every language.
TEST_F(SystemSettingsTest, TheDialogShowsItsWholeTitle)
{
    SystemSettingsDialog::setRegionCountries(AppState::suiteCountries());
    for (const QString &language : Localization::languageCodes()) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        SystemSettingsDialog *dialog = SystemSettingsDialog::open();
        ASSERT_NE(dialog, nullptr);
        QApplication::processEvents();
        const QString title = Localization::text("SystemSettingsTitle");
        EXPECT_EQ(dialog->windowTitle(), title);
        auto *heading = dialog->findChild<QLabel *>("preferencesTitle");
        ASSERT_NE(heading, nullptr);
        EXPECT_TRUE(heading->isVisible());
        EXPECT_EQ(heading->text(), title);
        EXPECT_LE(heading->fontMetrics().horizontalAdvance(title), heading->width()) << "cut";
        // A title bar's bold title beside its close, maximise and minimise
        // buttons.
        QFont bar = dialog->font();
        bar.setBold(true);
        EXPECT_GE(dialog->width(), QFontMetrics(bar).horizontalAdvance(title) + 3 * 40 + 2 * 20);
        if (language == "en" || language == "de" || language == "fr") {
            ScreenShot::save(dialog, "SystemSettingsDialog_Title_" + language);
        }
        dialog->reject();
        QApplication::processEvents();
    }
    Localization::shared().setLanguage("en");
}

TEST_F(SystemSettingsTest, RegionOffersTheFullAppsCountriesAndRestarts)
{
    const ScopedEnvironment locale("LC_ALL", "en_US.UTF-8");
    const ScopedEnvironment unset("PINLORE_REGION_COUNTRY", nullptr);
    SystemSettingsDialog::setRegionCountries(AppState::suiteCountries());
    EXPECT_FALSE(AppState::isSuiteAvailableInCountry(DeviceInfo::system().countryCode));

    SystemSettingsDialog *dialog = SystemSettingsDialog::open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->keys().last(), QString("region/country"));
    auto *region = dialog->findChild<QComboBox *>("region/country");
    ASSERT_NE(region, nullptr);
    ASSERT_TRUE(region->isEnabled());
    // The locale decides until a country is chosen; then the listed
    // countries by name: 89 of them, Albania first, Zimbabwe last.
    EXPECT_EQ(region->count(), 1 + 89);
    EXPECT_EQ(region->currentText(), QString("System setting (United States)"));
    EXPECT_EQ(region->itemText(1), QString("Albania"));
    EXPECT_EQ(region->itemText(region->count() - 1), QString("Zimbabwe"));
    EXPECT_EQ(region->findData("US"), -1);
    EXPECT_TRUE(dialog->findChild<QLabel *>("regionNote")->text().contains("full app"));
    ScreenShot::save(dialog, "SystemSettingsDialog_Region");

    ASSERT_TRUE(dialog->selectValue("region/country", "de"));
    EXPECT_EQ(region->currentText(), QString("Germany"));
    button(dialog, QDialogButtonBox::Ok)->click();
    QApplication::processEvents();
    // Written where the app reads it, private to the user, and followed
    // with a new start; the gate now opens.
    QSettings file(AppConfig::filePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value("region/country").toString(), QString("DE"));
    EXPECT_EQ(QFile::permissions(AppConfig::filePath()),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(DeviceInfo::system().countryCode, QString("DE"));
    EXPECT_TRUE(AppState::isSuiteAvailableInCountry(DeviceInfo::system().countryCode));
    EXPECT_EQ(m_relaunches, 1);

    // In German, the names are German and sorted as German sorts them.
    Localization::shared().setLanguage("de");
    dialog = SystemSettingsDialog::open();
    region = dialog->findChild<QComboBox *>("region/country");
    EXPECT_EQ(region->currentText(), QString("Deutschland"));
    EXPECT_EQ(region->itemText(0), QString("Systemeinstellung (Vereinigte Staaten)"));
    EXPECT_LT(region->findText("Österreich"), region->findText("Polen"));
    EXPECT_GT(region->findText("Österreich"), region->findText("Oman"));
    ScreenShot::save(dialog, "SystemSettingsDialog_Region_de");
    // Back to the locale's country: the setting goes from the file.
    ASSERT_TRUE(dialog->selectValue("region/country", ""));
    EXPECT_EQ(dialog->apply(), QStringList { "region/country" });
    QSettings again(AppConfig::filePath(), QSettings::IniFormat);
    EXPECT_FALSE(again.contains("region/country"));
    EXPECT_EQ(DeviceInfo::system().countryCode, QString("US"));
    EXPECT_EQ(m_relaunches, 2);
    Localization::shared().setLanguage("en");

    // The environment decides over the file: shown, not offered.
    const ScopedEnvironment forced("PINLORE_REGION_COUNTRY", "CH");
    dialog = SystemSettingsDialog::open();
    region = dialog->findChild<QComboBox *>("region/country");
    EXPECT_FALSE(region->isEnabled());
    EXPECT_EQ(region->currentText(), QString("Switzerland"));
    EXPECT_TRUE(dialog->apply().isEmpty());
    EXPECT_EQ(m_relaunches, 2);
}

} // namespace
