/*
 * Builds the settings screen as a column of rows under a toolbar: the unit row, the preferences
 * entry, the e-mail and password rows, and logout. `loadView` creates the widgets and
 * `viewDidLoad` styles them, sets their texts and wires their clicks, so it relies on `loadView`
 * having run. `viewWillAppear` decides each time whether the toolbar shows, because whether the
 * screen is pushed is only known once it sits on a navigation stack. The unit label is filled from
 * the settings record when the screen loads, after each unit choice that changes it, and on each
 * system-settings change notification.
 */
#include "AboViewController.h"

#include "AccountDefaults.h"
#include "AccountShell.h"
#include "AlertController.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Fonts.h"
#include "HomeVC.h"
#include "Label.h"
#include "MainQueue.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "ParseService.h"
#include "ResizeWatcher.h"
#include "RulesYearManager.h"
#include "SystemSettings.h"
#include "SystemSettingsDialog.h"
#include "Toolbar.h"
#include "UnitChoice.h"
#include "UserDetailsVC.h"
#include "Window.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kToolbarColor(30, 54, 81);
constexpr double kTextSize = 17;

// The account rows read like a settings list: the title starts 12.5 points
// in from the left edge instead of sitting in the middle.
class LeftAlignedButton : public Button
{
public:
    using Button::Button;

    static constexpr qreal kTitleInset = 12.5;

protected:
    // Paints the whole button by hand. The background is filled only when a valid colour is set;
    // the title is clipped with an ellipsis to the inset area, whose width is clamped at zero for
    // very narrow buttons. The focus mark goes last so it sits on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (backgroundColor().isValid())
            painter.fillRect(rect(), backgroundColor());
        const QRectF area = QRectF(rect()).adjusted(kTitleInset, 0, -kTitleInset, 0);
        const QString title
            = QFontMetricsF(font(), this)
                  .elidedText(currentTitle(), Qt::ElideRight, std::max<qreal>(0, area.width()));
        painter.setPen(currentTitleColor());
        painter.setFont(font());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (showsFocusMark())
            FocusMark::paint(painter, rect());
    }
};

} // namespace

AboViewController::AboViewController(QObject *parent)
    : AccountViewController(parent)
{ }

AboViewController::~AboViewController()
{
    // `m_backArrow` is a QPointer, so if the arrow was already destroyed this deletes a null
    // pointer and does nothing.
    delete m_backArrow;
}

void AboViewController::loadView()
{
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(239, 239, 244));
    view->setPalette(palette);

    m_toolbar = new Toolbar(view);
    m_toolbarTitle = new Label(m_toolbar);
    m_toolbarTitle->setObjectName(QStringLiteral("toolbarTitle"));
    m_toolbarTitle->setAlignment(Qt::AlignCenter);
    m_unitButton = new Button(view);
    m_unitButton->setMinimumHeight(50);
    m_lblUnitTitle = new Label(m_unitButton);
    m_lblUnitValue = new Label(m_unitButton);
    // The layout is installed on the button itself, so the two labels sit inside the row that
    // takes the tap: the title on the left and the value pushed to the right by the stretch.
    auto *unitRow = new QHBoxLayout(m_unitButton);
    unitRow->setContentsMargins(12, 0, 12, 0);
    unitRow->addWidget(m_lblUnitTitle);
    unitRow->addStretch(1);
    unitRow->addWidget(m_lblUnitValue);
    // The labels let the touches through to the button.
    m_lblUnitTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lblUnitValue->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_preferencesButton = new LeftAlignedButton(view);
    m_preferencesButton->setObjectName(QStringLiteral("preferencesButton"));
    m_btnChangeEmailId = new LeftAlignedButton(view);
    m_btnResetPass = new LeftAlignedButton(view);
    m_logoutButton = new LeftAlignedButton(view);

    // The outer column is built from zero margins and 1-point gaps between the rows, with 24-point
    // gaps separating the three groups. The final stretch keeps the rows at the top.
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(m_toolbar);
    column->addSpacing(24);
    column->addWidget(m_unitButton);
    column->addWidget(m_preferencesButton);
    column->addSpacing(24);
    column->addWidget(m_btnChangeEmailId);
    column->addWidget(m_btnResetPass);
    column->addSpacing(24);
    column->addWidget(m_logoutButton);
    column->addStretch(1);
    setView(view);
}

void AboViewController::viewDidLoad()
{
    if (NavigationController *navigation = navigationController()) {
        // The app's bar look: white titles on the navy.
        navigation->navigationBar()->setBarTintColor(kToolbarColor);
        navigation->navigationBar()->setTitleColor(Qt::white);
    }
    const QFont font = Fonts::named(QStringLiteral("HelveticaNeue"), kTextSize);

    // The unit row gets only the background here; its labels carry their own fonts and colours
    // further down.
    m_unitButton->setBackgroundColor(kButtonBackground);
    for (Button *button : { m_preferencesButton, m_btnChangeEmailId, m_logoutButton, m_btnResetPass }) {
        styleButton(button, font);
        button->setMinimumHeight(50);
    }

    // The back arrow is 95 points wide. `placeTitle` captures that width to keep the title clear
    // of it.
    Button *arrow = backArrowButton(text(QStringLiteral("253-ButtonBack")), 95);
    m_backArrow = arrow;
    QObject::connect(arrow, &Button::clicked, this, [this] { backButton_Click(); });
    m_toolbar->setItems({ BarButtonItem::fixedSpace(8, this), BarButtonItem::customView(arrow, this),
        BarButtonItem::flexibleSpace(this) });
    // This first visibility uses only the tab flag; `viewWillAppear` narrows it again once the
    // screen is known to be pushed or not.
    m_toolbar->setVisible(!m_isFromTabbar);
    // Shown on its own (from the unit alert, the start or the rules screen)
    // nothing else says which screen this is.
    m_toolbarTitle->setText(text(QStringLiteral("3506-SettingModule")));
    m_toolbarTitle->setFont(Fonts::boldSystem(kTextSize));
    m_toolbarTitle->setTextColor(Qt::white);
    // Example: with the arrow 95 wide, `side` is 111. On a toolbar 375 wide the title spans x 111
    // to 264 (width 153). Any toolbar narrower than 222 gives the title width 0.
    const auto placeTitle = [title = m_toolbarTitle, arrowWidth = arrow->width()](const QRect &area) {
        // Centred, clear of the back arrow on either side.
        const int side = 16 + arrowWidth;
        title->setGeometry(side, 0, std::max(0, area.width() - 2 * side), area.height());
    };
    ResizeWatcher::watch(m_toolbar, m_toolbarTitle, placeTitle);
    // Placed once now for the current toolbar size; the watcher repeats it on later resizes.
    placeTitle(m_toolbar->rect());

    // Each title is set for both states so that a pressed row shows the same text.
    for (Button::State state : { Button::Normal, Button::Highlighted }) {
        m_btnChangeEmailId->setTitle(text(QStringLiteral("3768-ButtonRegisterEmailAddress")), state);
        m_logoutButton->setTitle(text(QStringLiteral("LogoutButton")), state);
        m_btnResetPass->setTitle(text(QStringLiteral("3776-TextResetPassword")), state);
        // Language and region live in the preferences dialog (on a phone,
        // the system settings): this entry is where a user finds them.
        m_preferencesButton->setTitle(
            text(QStringLiteral("SettingsOpenPreferences")) + QStringLiteral("\u2026"), state);
    }

    m_lblUnitTitle->setText(text(QStringLiteral("3910-AlertUnitTitle")));
    m_lblUnitTitle->setFont(font);
    m_lblUnitTitle->setTextColor(Qt::black);
    // Run before the value label's font and colour are set; those calls change only its look, not
    // the text it received.
    showUnitInForce();
    m_lblUnitValue->setFont(font);
    m_lblUnitValue->setTextColor(kBlue);
    // The preferences dialog changes the unit while this screen lives; the
    // app aligns "unitSetting" as it is told, so this looks once that ran.
    QPointer<AboViewController> self(this);
    NotificationCenter::defaultCenter().addObserver(
        this, SystemSettings::kChangedNotification, [self](const Notification &) {
            MainQueue::async([self] {
                if (self)
                    self->showUnitInForce();
            });
        });

    QObject::connect(m_logoutButton, &Button::clicked, this, [this] { onLogoutButtonPressed(); });
    QObject::connect(m_unitButton, &Button::clicked, this, [this] { changeUnit(); });
    QObject::connect(m_preferencesButton, &Button::clicked, this, [this] { openPreferences(); });
    QObject::connect(m_btnChangeEmailId, &Button::clicked, this, [this] { changeEmailId(); });
    QObject::connect(m_btnResetPass, &Button::clicked, this, [this] { btnResetPass_Click(); });
}

bool AboViewController::isPushed() const
{
    NavigationController *navigation = navigationController();
    return navigation && navigation->viewControllers().indexOf(const_cast<AboViewController *>(this)) > 0;
}

void AboViewController::viewWillAppear(bool animated)
{
    removeLoadingViews();
    // Pushed (the rules home does so), the navigation bar's back button
    // leads back: a second bar with a back arrow would only repeat it.
    m_toolbar->setVisible(!m_isFromTabbar && !isPushed());
    // The e-mail row's background and the toolbar tint are set again on every appearance.
    m_btnChangeEmailId->setBackgroundColor(kButtonBackground);
    m_toolbar->setBarTintColor(kToolbarColor);
}

void AboViewController::viewWillDisappear(bool animated)
{
    // Leaving this screen shows the status bar again in the light style.
    setStatusBar(false, true);
}

// Logs the user out in a fixed order: the backend session is ended, then the stored user id is
// cleared, then any running sync is cancelled, then the rules are switched off. Only after that is
// the welcome stack built, handing it the shell's user-info delegate or none when no shell exists.
void AboViewController::onLogoutButtonPressed()
{
    ParseService::sharedInstance().logout();
    AccountDefaults::setUserId(QString(QLatin1String("")));
    AccountShell *shell = AccountShell::current();
    if (shell)
        shell->cancelSync();
    RulesYearManager::changeRuleActiveState(false);

    NavigationController *welcome = HomeVC::makeWelcomeStack(shell ? shell->userInfoDelegate() : nullptr);
    QPointer<AboViewController> self(this);
    QPointer<NavigationController> navigation = navigationController();
    QPointer<Window> window = view()->window() ? qobject_cast<Window *>(view()->window()) : nullptr;
    // The swap waits for the next main-queue turn. It pops this screen if its navigation
    // controller still exists, then makes the welcome stack the root of this screen's window,
    // falling back to the key window. With no window at all the welcome stack is deleted so that
    // it is not left unowned.
    MainQueue::async([self, navigation, window, welcome] {
        if (navigation)
            navigation->popViewController(true);
        Window *target = window ? window.data() : Window::keyWindow();
        if (!target) {
            delete welcome;
            return;
        }
        target->setRootViewController(welcome);
        target->makeKeyAndVisible();
    });
}

void AboViewController::showUnitInForce()
{
    // Another stored value keeps the text the layout gave the label (none).
    const QString unitKey = UnitChoice::labelKey(UnitChoice::unitSetting());
    m_lblUnitValue->setText(unitKey.isNull() ? QString() : text(unitKey));
}

void AboViewController::changeUnit()
{
    // The sheet holds only a guarded pointer to the screen, so picking a unit after the screen is
    // gone does nothing. A sheet that cannot be presented is deleted here.
    auto *sheet = new AlertController(QString(), QString(), AlertController::Style::ActionSheet);
    sheet->addAction(text(QStringLiteral("131-ButtonCANCEL")), AlertAction::Style::Cancel);
    QPointer<AboViewController> self(this);
    sheet->addAction(text(QStringLiteral("97-ScorecardMeter")), AlertAction::Style::Default, [self] {
        if (self)
            self->chooseUnit(true);
    });
    sheet->addAction(text(QStringLiteral("3158-ScorecardYards")), AlertAction::Style::Default, [self] {
        if (self)
            self->chooseUnit(false);
    });
    if (!presentViewController(sheet, true))
        delete sheet;
}

void AboViewController::chooseUnit(bool meter)
{
    // The label changes only when the unit did. Otherwise it already shows that unit, for example
    // when the setting was "Yard" and Yard is picked again.
    if (UnitChoice::choose(meter ? UnitChoice::Unit::Meter : UnitChoice::Unit::Yard))
        m_lblUnitValue->setText(
            text(meter ? QStringLiteral("97-ScorecardMeter") : QStringLiteral("3158-ScorecardYards")));
}

void AboViewController::changeEmailId()
{
    auto *details = new UserDetailsVC;
    // The details screen is shown inside its own navigation controller, with a black bar. If that
    // controller cannot be presented it is deleted, and the details screen with it, since the
    // details screen is its content.
    auto *navigation = new NavigationController(details);
    navigation->navigationBar()->setBarTintColor(Qt::black);
    if (!presentViewController(navigation, true))
        delete navigation;
}

void AboViewController::btnResetPass_Click()
{
    // The reset goes to the address stored for the logged-in user, without the prompt in
    // `showPasswordResetPrompt`.
    requestPasswordReset(AccountDefaults::userId());
}

void AboViewController::backButton_Click()
{
    // Leaves the screen the same way it arrived: popped when pushed, dismissed when presented.
    if (isPushed())
        navigationController()->popViewController(true);
    else
        dismissViewController(true);
}

void AboViewController::registerModuleScreen()
{
    // Options that are missing fall back to -1 for the module index and false for the tab flag,
    // which means a screen with a toolbar and back arrow.
    ModuleScreens::registerScreen(QStringLiteral("AboView"), [](const QVariantMap &options) {
        auto *screen = new AboViewController;
        screen->setNModuleIndex(options.value(QStringLiteral("nModuleIndex"), -1).toInt());
        screen->setIsFromTabbar(options.value(QStringLiteral("isFromTabbar"), false).toBool());
        return screen;
    });
}

void AboViewController::openPreferences()
{
    SystemSettingsDialog::open(view()->window());
}
