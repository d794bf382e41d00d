/*
 * The start menu: four module buttons and a hidden settings button over a picture background.
 * Buttons stay disabled until the modules-ready notification, or the start-up-ended flag, enables
 * them. Each press goes through ShellHooks to open that module's tab. The last instance to load
 * its view serves as the shared one. It also presents the settings screen when the rules shell
 * asks, and shows or hides a status-bar backdrop.
 */
#include "StartViewController.h"

#include "AppLaunch.h"
#include "Application.h"
#include "Button.h"
#include "FocusHandOver.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "Image.h"
#include "ImageView.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ProgramEntry.h"
#include "ResizeWatcher.h"
#include "RulesShell.h"
#include "ShellHooks.h"
#include "UIDevice.h"
#include "UserDefaults.h"
#include "ViewTag.h"
#include "Window.h"
#include "ZRSettings.h"

#include <QVBoxLayout>

namespace {

// One picture suffix per screen type, in type order 0 to 6.
const char *const kSizes[]
    = { "640x960", "640x1136", "750x1334", "1242x2208", "1125x2436", "1242x2688", "828x1792" };

// A QPointer, so sharedInstanceOf returns nullptr once that screen is destroyed. It is set in
// viewDidLoad, so a screen that never loaded its view is not returned.
QPointer<StartViewController> &lastLoaded()
{
    static QPointer<StartViewController> screen;
    return screen;
}

QString textOrEmpty(const QString &key)
{
    const QString text = Localization::text(key);
    // A null text becomes an empty, non-null string.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Light content (1) shows over the dark backdrops, the default (0) hides.
void setStatusBarStyle(int style)
{
    if (Application *application = Application::shared())
        application->setStatusBarStyle(style);
}

} // namespace

StartViewController::StartViewController(QObject *parent)
    : AppViewController(parent)
{
    // Registered before any view exists; moduleLoaded then calls buttons(), which loads the view
    // first.
    NotificationCenter::defaultCenter().addObserver(
        this, AppLaunch::kModulesReadyNotification, [this](const Notification &) { moduleLoaded(); });
}

StartViewController::~StartViewController()
{
    // Drops both observations this screen made, modules-ready and show-settings.
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

StartViewController *StartViewController::sharedInstanceOf()
{
    return lastLoaded();
}

QString StartViewController::imageNameForScreenType(int type)
{
    // Out-of-range types give an empty name; type 2 gives "QS_Menu_Screen_" plus the third suffix.
    if (type < 0 || type > 6)
        return {};
    return QStringLiteral("QS_Menu_Screen_") + QLatin1String(kSizes[type]);
}

void StartViewController::loadView()
{
    // "StartView": the background, the status-bar backdrop, the active
    // sign and a column of module buttons in the lower half.
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("StartView"));
    m_bgImage = new ImageView(view);
    m_bgImage->setObjectName(QStringLiteral("bgImage"));
    m_bgImage->setContentMode(ImageView::ContentMode::AspectFill);
    m_bgImage->setBackgroundColor(QColor(20, 45, 30));
    auto *backdrop = new QWidget(view);
    backdrop->setObjectName(QStringLiteral("statusBarBackdrop"));
    backdrop->setAutoFillBackground(true);
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, Qt::black);
    backdrop->setPalette(palette);
    ViewTag::set(backdrop, kStatusBarBackdropTag);
    m_activeSign = new ImageView(Image::named(QStringLiteral("QS_ActiveSign")), view);
    m_activeSign->setObjectName(QStringLiteral("activeSign"));

    auto *layout = new QVBoxLayout(view);
    // With stretch 5 above the buttons and 1 below, the column sits low on the screen.
    layout->setContentsMargins(40, 0, 40, 60);
    layout->setSpacing(14);
    layout->addStretch(5);
    auto makeButton = [&](const char *name) {
        auto *button = new Button(view);
        button->setObjectName(QLatin1String(name));
        button->setMinimumHeight(58);
        button->setTitleColor(Qt::white);
        button->setBackgroundImage(Image::named(QStringLiteral("QS_MenuButton")), Button::Normal, 12, 12);
        layout->addWidget(button);
        return button;
    };
    m_gps = makeButton("buttonGPS");
    m_scorecard = makeButton("buttonScorecard");
    m_rules = makeButton("buttonRules");
    m_tipps = makeButton("buttonTipps");
    // Kept out of the layout and not connected; viewDidLoad hides it and lets clicks pass through.
    m_settings = new Button(view);
    m_settings->setObjectName(QStringLiteral("buttonSettings"));
    layout->addStretch(1);

    // Children outside the column follow the view's size.
    ResizeWatcher::watch(view, view, [this, backdrop](const QRect &area) {
        m_bgImage->setGeometry(area);
        backdrop->setGeometry(0, 0, area.width(), 20);
        m_activeSign->setGeometry(area.width() - 44, 30, 24, 24);
    });
    // Sends the background behind the backdrop, sign and buttons.
    m_bgImage->lower();

    connect(m_gps, &Button::clicked, this, &StartViewController::startGPS);
    connect(m_scorecard, &Button::clicked, this, &StartViewController::startScorecard);
    connect(m_rules, &Button::clicked, this, &StartViewController::startRules);
    connect(m_tipps, &Button::clicked, this, &StartViewController::startTipps);
    setView(view);
}

void StartViewController::viewDidLoad()
{
    AppViewController::viewDidLoad();
    m_bgImage->setPictureToFill(imageNameForScreenType(UIDevice::getCurrentScreenType()));
    NotificationCenter::defaultCenter().addObserver(
        this, RulesShell::kShowSettingViewNotification, [this](const Notification &) { showSettings(); });
    hideStatusBar(true);
    setTitle(textOrEmpty(QStringLiteral("57-AppName")));
    // From here sharedInstanceOf returns this screen.
    lastLoaded() = this;
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);

    const QList<QPair<Button *, QString>> titles { { m_gps, QStringLiteral("60-GPSModule") },
        { m_scorecard, QStringLiteral("59-ScorecardModule") }, { m_rules, QStringLiteral("62-RulesModule") },
        { m_tipps, QStringLiteral("61-TippsModule") }, { m_settings, QStringLiteral("333-ButtonSettings") } };
    for (const auto &[button, key] : titles) {
        button->setTitle(textOrEmpty(key), Button::Normal);
        button->setTitle(textOrEmpty(key), Button::Selected);
    }
    m_settings->hide();
    m_settings->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Covers all five buttons, settings included; moduleLoaded enables them again.
    if (!ShellHooks::shared().isModuleLoadedFinished()) {
        for (Button *button : buttons())
            button->setEnabled(false);
    }
    const QFont font
        = Fonts::named(QStringLiteral("HelveticaNeue-Light"), UIDevice::getIncreasedFontSizeFromSize(24, 18));
    for (Button *button : { m_gps, m_scorecard, m_rules, m_tipps }) {
        button->setFont(font);
        button->setTitleColor(Qt::gray, Button::Highlighted);
    }
}

void StartViewController::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
}

void StartViewController::viewDidAppear(bool animated)
{
    AppViewController::viewDidAppear(animated);
    m_activeSign->setBackgroundColor(Qt::transparent);
    m_activeSign->hide();
}

// Each accessor calls view() first, so loadView has run and the field is not null when read before
// the screen is shown.
ImageView *StartViewController::bgImage()
{
    view();
    return m_bgImage;
}

ImageView *StartViewController::activeSign()
{
    view();
    return m_activeSign;
}

Button *StartViewController::buttonGPS()
{
    view();
    return m_gps;
}

Button *StartViewController::buttonScorecard()
{
    view();
    return m_scorecard;
}

Button *StartViewController::buttonRules()
{
    view();
    return m_rules;
}

Button *StartViewController::buttonTipps()
{
    view();
    return m_tipps;
}

Button *StartViewController::buttonSettings()
{
    view();
    return m_settings;
}

QList<Button *> StartViewController::buttons()
{
    view();
    return { m_gps, m_scorecard, m_rules, m_tipps, m_settings };
}

// Removing the observer makes a repeated notification do nothing here. Enabling the buttons
// follows marking the flag, and the unit setting comes last.
void StartViewController::moduleLoaded()
{
    // Once per screen: later launches reach a loaded screen through the
    // application delegate.
    NotificationCenter::defaultCenter().removeObserver(
        static_cast<QObject *>(this), AppLaunch::kModulesReadyNotification);
    ShellHooks::shared().markModuleLoadedFinished(true);
    for (Button *button : buttons())
        button->setEnabled(true);
    // The screen appeared with nothing to give the keys to.
    if (isVisible())
        FocusHandOver::toScreen(nullptr, this);
    setUnitSetting();
}

// Always writes the unit into the settings record: meter when the stored preference is 1, yard
// otherwise. The change flag is cleared and synchronized only when the record had no unit or the
// flag was set. With no unit and preference 1, it writes meter and clears the flag.
void StartViewController::setUnitSetting()
{
    UserDefaults &defaults = UserDefaults::standard();
    const std::shared_ptr<ZRSettings> settings = ZRSettings::sharedInstanceOf();
    const bool takeOver = !settings->hasProperty(ProgramEntry::kUnitSetting)
        || defaults.boolForKey(ProgramEntry::kUnitChange);
    const bool meter = defaults.integerForKey(ProgramEntry::kUnitPreference) == 1;
    // In memory: the record reaches its file with its next save.
    settings->addObjectProperty(
        ProgramEntry::kUnitSetting, meter ? ProgramEntry::kMeter : ProgramEntry::kYard);
    if (takeOver) {
        defaults.setBool(false, ProgramEntry::kUnitChange);
        defaults.synchronize();
    }
}

void StartViewController::openModule(int index, const QString &screenName)
{
    // Order: status bar shown, module-accessed hook, analytics tag, start-view hook, then the tab
    // opens.
    hideStatusBar(false);
    ShellHooks &hooks = ShellHooks::shared();
    hooks.moduleAccessed(index);
    GoogleAnalytics::tagScreen(screenName);
    hooks.startViewAccessed();
    hooks.openModule(index);
}

void StartViewController::startGPS()
{
    openModule(0, QStringLiteral("GPS Module"));
}

void StartViewController::startScorecard()
{
    openModule(1, QStringLiteral("Scorecard Module"));
}

void StartViewController::startRules()
{
    openModule(2, QStringLiteral("Rules Module"));
}

void StartViewController::startTipps()
{
    openModule(3, QStringLiteral("Tipps Module"));
}

// Runs on the rules shell's notification. It presents the settings screen with nModuleIndex -1 and
// deletes it if the presentation is refused.
void StartViewController::showSettings()
{
    if (NavigationController *navigation = navigationController())
        navigation->navigationBar()->setBarStyle(NavigationBar::BarStyle::Black);
    setStatusBarStyle(1);
    ViewController *settings
        = ModuleScreens::create(QStringLiteral("AboView"), { { QStringLiteral("nModuleIndex"), -1 } });
    if (!presentViewController(settings, true))
        delete settings;
}

void StartViewController::hideStatusBar(bool hide)
{
    // Searches the root's view, the navigation's view and this view, toggling the first child
    // tagged as the backdrop in each.
    QList<QWidget *> places;
    if (Window *window = Window::keyWindow(); window && window->rootViewController())
        places.append(window->rootViewController()->view());
    if (NavigationController *navigation = navigationController())
        places.append(navigation->view());
    places.append(view());
    for (QWidget *place : places) {
        if (QWidget *backdrop = ViewTag::findChildByTag(place, kStatusBarBackdropTag))
            backdrop->setVisible(!hide);
    }
    // Style 0 while hidden, 1 when shown.
    setStatusBarStyle(hide ? 0 : 1);
}

void StartViewController::productViewControllerDidFinish(ViewController *sheet)
{
    // A null sheet is ignored.
    if (sheet)
        sheet->dismissViewController(true);
}
