#include "GameTypeViewController.h"

#include "ReliefViewController.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "DatabaseFactory.h"
#include "DetailViewController.h"
#include "Fonts.h"
#include "Image.h"
#include "JQWebBrowserViewController.h"
#include "Localization.h"
#include "LocationViewController.h"
#include "MainQueue.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NextPaint.h"
#include "NotificationCenter.h"
#include "PageAddress.h"
#include "ProgressOverlay.h"
#include "ResizeWatcher.h"
#include "RulesConfig.h"
#include "RulesShell.h"
#include "RulesYearManager.h"
#include "TabBarItem.h"
#include "ViewTag.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kStrokePlay = 2;
constexpr int kMatchPlay = 1;

bool is2023()
{
    return RulesYearManager::selectedRulesYear() == RulesYearManager::kEdition2023;
}

// A rule-book button: its picture stretched behind a white title set in
// from the left (80) and the right (20), past the picture's symbol.
class RuleBookButton : public Button
{
public:
    using Button::Button;

    // The view that takes the button's touches: it covers the button and
    // draws nothing itself, so the button shows its picture and title and
    // darkens while the touch is down.
    ButtonView *touch = nullptr;

    void setPicture(const QString &name)
    {
        if (name == m_picture)
            return;
        m_picture = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Decoded at the size drawn, for this paint only: the files are
        // twice the button's width, four of them kept whole would hold a
        // megabyte and kept at the drawn size still half of one, for a
        // screen that repaints rarely (a press, a resize).
        const QPixmap background
            = Image::namedScaled(m_picture, (QSizeF(size()) * devicePixelRatioF()).toSize());
        if (!background.isNull())
            painter.drawPixmap(rect(), background);
        if (isDown() || (touch && touch->isPressed()))
            painter.fillRect(rect(), QColor(0, 0, 0, 60));
        painter.setPen(Qt::white);
        const QRect area = rect().adjusted(80, 0, -20, 0);
        painter.setFont(GameTypeViewController::fittedFont(font(), title(), area.width()));
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, title());
    }

private:
    QString m_picture;
};

QFont buttonFont()
{
    return Fonts::named(QStringLiteral("HelveticaNeue-Light"), 24);
}

} // namespace

QFont GameTypeViewController::fittedFont(const QFont &font, const QString &title, int width)
{
    // As a phone label that adjusts its font to the width: smaller down to
    // 14 px, and a title still too wide wraps.
    QFont fitted = font;
    while (fitted.pixelSize() > 14 && QFontMetrics(fitted).horizontalAdvance(title) > width)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    return fitted;
}

GameTypeViewController::GameTypeViewController(QObject *parent)
    : ViewController(parent)
{ }

GameTypeViewController::~GameTypeViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (DatabaseFactory::sharedInstance().delegate() == this)
        DatabaseFactory::sharedInstance().setDelegate(nullptr);
}

void GameTypeViewController::loadView()
{
    // "GameTypeViewController": the edition label over four wide buttons on
    // the rules background.
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor(30, 54, 81));
    root->setPalette(palette);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(14);
    m_versionLabel = new QLabel(root);
    m_versionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_versionLabel);
    layout->addStretch(1);
    int tag = 0;
    for (Button **button : { &m_buttonStroke, &m_buttonMatch, &m_buttonRelief, &m_buttonVideo }) {
        auto *made = new RuleBookButton(root);
        made->setFixedHeight(80);
        made->setFont(buttonFont());
        made->setProperty("tag", ++tag);
        layout->addWidget(made);
        *button = made;
    }
    layout->addStretch(2);
    for (Button *button : { m_buttonStroke, m_buttonMatch, m_buttonRelief }) {
        auto *touch = new ButtonView(button);
        ViewTag::set(touch, button->property("tag").toInt());
        touch->setTarget(this);
        // The button beneath draws the title; the touch view carries it as
        // its name and is the one stop of the Tab key.
        touch->setDrawsLabel(false);
        button->setFocusPolicy(Qt::NoFocus);
        static_cast<RuleBookButton *>(button)->touch = touch;
        ResizeWatcher::watch(button, touch, [touch](const QRect &rect) { touch->setGeometry(rect); });
        // A press of the button itself (an accessibility action) counts too.
        connect(button, &QAbstractButton::clicked, this, [this, touch] { buttonClick(touch); });
    }
    connect(m_buttonVideo, &QAbstractButton::clicked, this, &GameTypeViewController::showVideo);
    setView(root);
}

void GameTypeViewController::viewDidLoad()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(
        this, RulesShell::kShowSettingViewNotification, [this](const Notification &) { showSettings(); });
    const QString modulesReady = RulesShell::current().modulesReadyNotification();
    if (!modulesReady.isEmpty())
        center.addObserver(this, modulesReady, [this](const Notification &) { performViewDidAppear(); });
    if (is2023())
        RulesShell::current().handleLocalizationForRules2023();
    applyUI();
    if (!RulesShell::current().isSuiteAvailableInCountry()) {
        navigationItem()->setRightBarButtonItem(new BarButtonItem(
            Localization::text(QStringLiteral("333-ButtonSettings")), [this] { showSettings(); }, this));
    }
    if (checkValidDateforAlert())
        addNewsButton();
    setRulesTitle();
    setTitle(Localization::text(QStringLiteral("62-RulesModule")));
    // The same picture the tab bar gave the tab (the key's "Icon" picture).
    tabBarItem()->setImage(Image::named(QStringLiteral("62-RulesModuleIcon")));
}

void GameTypeViewController::addNewsButton()
{
    m_hasNewsButton = true;
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(
        Localization::text(QStringLiteral("2815-ButtonNews")), [this] { showNews(); }, this));
}

void GameTypeViewController::viewWillAppear(bool animated)
{
    applyUI();
}

void GameTypeViewController::viewDidAppear(bool animated)
{
    // The first time, the screen paints before the store (SQLite) and the
    // content's download (the network stack) are loaded: it is the app's
    // first screen in a rules-only region.
    if (!m_shownOnce) {
        m_shownOnce = true;
        NextPaint::whenPainted(view(), this, [this] { reopenContent(); });
    } else {
        reopenContent();
    }
    if (!RulesShell::current().isLaunchInProgress()) {
        QPointer<GameTypeViewController> self(this);
        QTimer::singleShot(400, this, [self] {
            if (self)
                self->performViewDidAppear();
        });
    }
}

void GameTypeViewController::reopenContent()
{
    // A changed language or edition takes effect.
    DatabaseFactory &factory = DatabaseFactory::sharedInstance();
    factory.clearDatabaseData();
    factory.changeDBForModule(m_module, this);
    if (is2023()) {
        showLoadingView();
        QPointer<GameTypeViewController> self(this);
        // May complete more than once, on any thread; each run hides the
        // overlay.
        RulesShell::current().fetchLocationsWithCompletion([self] {
            MainQueue::async([self] {
                if (self)
                    self->hideLoadingView();
            });
        });
    }
}

void GameTypeViewController::performViewDidAppear()
{
    ++m_continuations;
    if (!m_hasNewsButton && checkValidDateforAlert())
        addNewsButton();
    setRulesTitle();
    if (!RulesShell::current().isSuiteAvailableInCountry()) {
        QPointer<GameTypeViewController> self(this);
        QTimer::singleShot(200, this, [self] {
            if (!self)
                return;
            RulesShell::current().prepareCachedFiles();
            self->hideLoadingView();
        });
    }
    applyUI();
}

void GameTypeViewController::applyUI()
{
    if (!m_buttonVideo)
        return;
    m_buttonVideo->setVisible(true);
    m_reliefPicture
        = is2023() ? QStringLiteral("Rules2019_ButtonRelief") : QStringLiteral("Rules_ButtonRelief");
    m_videoPicture = is2023() ? QStringLiteral("Rules_Button_link") : QStringLiteral("Rules_ButtonVideo");
    const struct
    {
        Button *button;
        QString picture;
        QString key;
    } looks[] = {
        { m_buttonStroke, QStringLiteral("Rules_ButtonStroke"), QStringLiteral("242-ButtonStrokePlay") },
        { m_buttonMatch, QStringLiteral("Rules_ButtonMatchPlay"), QStringLiteral("243-ButtonMatchPlay") },
        { m_buttonRelief, m_reliefPicture, QStringLiteral("244-ButtonRelief") },
        { m_buttonVideo, m_videoPicture,
            is2023() ? QStringLiteral("2023RuleChangesButton") : QStringLiteral("3977-ButtonVideo") },
    };
    for (const auto &look : looks) {
        auto *button = static_cast<RuleBookButton *>(look.button);
        button->setPicture(look.picture);
        button->setTitle(Localization::text(look.key));
        if (button->touch)
            button->touch->setLabel(button->title());
        button->setTitleColor(Qt::white);
        button->update();
    }
}

void GameTypeViewController::setRulesTitle()
{
    m_versionLabel->setText(
        QStringLiteral("%1 %2").arg(Localization::text(QStringLiteral("2436-LabelVersion")),
            is2023() ? QStringLiteral("2023") : QStringLiteral("2019")));
    m_versionLabel->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 24));
    // A palette, not a style sheet: the first screen of a rules-only start
    // loads no style sheet engine.
    QPalette palette = m_versionLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_versionLabel->setPalette(palette);
}

QUrl GameTypeViewController::ruleChangesAddress()
{
    return PageAddress::resolve(RulesConfig::kRuleChangesUrl, QStringLiteral("2023RulesChangesUrl"));
}

bool GameTypeViewController::checkValidDateforAlert()
{
    const QDate last(2016, 7, 31);
    return Clock::now().toLocalTime().date().daysTo(last) >= 0;
}

ButtonView *GameTypeViewController::touchView(int tag) const
{
    for (Button *button : { m_buttonStroke, m_buttonMatch, m_buttonRelief }) {
        ButtonView *touch = button ? static_cast<RuleBookButton *>(button)->touch : nullptr;
        if (touch && ViewTag::of(touch) == tag)
            return touch;
    }
    return nullptr;
}

void GameTypeViewController::buttonClick(ButtonView *sender)
{
    buttonClick(ViewTag::of(sender));
}

void GameTypeViewController::buttonClick(int tag)
{
    switch (tag) {
    case 1:
        setStroke();
        break;
    case 2:
        setMatch();
        break;
    case 3:
        showRelief();
        break;
    default:
        break;
    }
}

namespace {

void presentLocations(GameTypeViewController *home, int module)
{
    auto *locations = new LocationViewController;
    locations->setModule(module);
    auto *navigation = new NavigationController(locations);
    navigation->navigationBar()->setBarStyle(NavigationBar::BarStyle::Black);
    home->presentViewController(navigation, true);
}

} // namespace

void GameTypeViewController::setStroke()
{
    RulesShell::current().tagScreen(QStringLiteral("Rules - Stroke Play"));
    RulesShell::current().setGameType(kStrokePlay);
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false);
    presentLocations(this, m_module);
}

void GameTypeViewController::setMatch()
{
    RulesShell::current().tagScreen(QStringLiteral("Rules - Match Play"));
    RulesShell::current().setGameType(kMatchPlay);
    presentLocations(this, m_module);
}

void GameTypeViewController::showRelief()
{
    RulesShell::current().tagScreen(QStringLiteral("Rules - Relief Finder"));
    RulesShell::current().setGameType(kStrokePlay);
    auto *relief = new ReliefViewController;
    relief->setModule(m_module);
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(relief, true);
    else
        delete relief;
}

void GameTypeViewController::showVideo()
{
    if (is2023()) {
        const QUrl url = ruleChangesAddress();
        if (!url.isValid()
            || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
            || url.host().isEmpty())
            return;
        auto *browser = new JQWebBrowserViewController;
        browser->setUrl(url.toString());
        presentViewController(new NavigationController(browser), true);
        return;
    }
    RulesShell::current().tagScreen(QStringLiteral("Rules - Stroke Play"));
    RulesShell::current().setGameType(kStrokePlay);
    // The videos list.
    auto *videos = new DetailViewController;
    videos->setLocationName(QStringLiteral(""));
    videos->setLocationText(QStringLiteral("3977-ButtonVideo"));
    videos->setIsFromVideo(true);
    videos->setModule(m_module);
    presentViewController(new NavigationController(videos), true);
}

void GameTypeViewController::showSettings()
{
    ViewController *settings = RulesShell::current().makeSettingsScreen();
    if (!settings)
        return;
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(settings, true);
    else
        delete settings;
}

void GameTypeViewController::showNews()
{
    if (ViewController *news = RulesShell::current().makeNewsScreen())
        presentViewController(news, true);
}

void GameTypeViewController::showLoadingView()
{
    QPointer<GameTypeViewController> self(this);
    MainQueue::async([self] {
        // The 2023 content refreshes behind the buttons: a click on one
        // is answered meanwhile (the lists follow the content when it
        // arrives).
        if (self)
            ProgressOverlay::showOn(self->view(), QString(), ProgressOverlay::Input::PassesThrough);
    });
}

void GameTypeViewController::hideLoadingView()
{
    QPointer<GameTypeViewController> self(this);
    MainQueue::async([self] {
        if (!self)
            return;
        for (ProgressOverlay *overlay : ProgressOverlay::overlaysOn(self->view()))
            overlay->hideOverlay();
    });
}

bool GameTypeViewController::isOverlayShown() const
{
    return m_buttonStroke && !ProgressOverlay::overlaysOn(m_buttonStroke->parentWidget()).isEmpty();
}
