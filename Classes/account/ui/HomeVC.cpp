/*
 * Builds the welcome screen over a picture chosen by screen type, with labels and buttons for
 * logging in and registering and a centred button that presents why to sign up. Login and Register
 * both push a LoginVC with this screen as its delegate; they differ only in mode and title. A
 * successful log-in comes back through doneWithUserIdLogin and is passed to the UserInfoDelegate.
 * The explanation screen is built once in viewDidLoad and presented again on each request. The
 * navigation bar is hidden each time the screen appears.
 */
#include "HomeVC.h"

#include "BackgroundView.h"
#include "Button.h"
#include "Fonts.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "LoginVC.h"
#include "NavigationController.h"
#include "UIDevice.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

HomeVC::HomeVC(QObject *parent)
    : AccountViewController(parent)
{ }

NavigationController *HomeVC::makeWelcomeStack(UserInfoDelegate *delegate)
{
    // The bar is hidden here as well as in viewWillAppear.
    auto *home = new HomeVC;
    home->setDelegate(delegate);
    auto *navigation = new NavigationController(home);
    navigation->setNavigationBarHidden(true);
    return navigation;
}

QString HomeVC::backgroundImageName(int screenType)
{
    // Any type outside 1 to 6, including 0, gets the 640x960 picture.
    switch (screenType) {
    case 1:
        return QStringLiteral("QS_Background_Screen_640x1136");
    case 2:
        return QStringLiteral("QS_Background_Screen_750x1334");
    case 3:
        return QStringLiteral("QS_Background_Screen_1242x2208");
    case 4:
        return QStringLiteral("QS_Background_Screen_1125x2436");
    case 5:
        return QStringLiteral("QS_Background_Screen_1242x2688");
    case 6:
        return QStringLiteral("QS_Background_Screen_828x1792");
    default:
        return QStringLiteral("QS_Background_Screen_640x960");
    }
}

void HomeVC::loadView()
{
    auto *view = new BackgroundView(backgroundImageName(UIDevice::getCurrentScreenType()));
    // Only a handle; the BackgroundView owns the picture and sizes it.
    m_backgroundImageView = view->backgroundImageView();
    m_lblNewUser = new Label(view);
    m_btnRegistration = new Button(view);
    m_lblForTarnwickUser = new Label(view);
    m_btnLogin = new Button(view);
    m_whyRegisterButton = new Button(view);
    m_btnSkip = new Button(view);
    // Skip has a title and a look but no action; it is not offered.
    m_btnSkip->hide();

    QVBoxLayout *column = view->column();
    // Free height is split 3 to 1 by this stretch and the one at the bottom, so the controls sit
    // in the lower part of the screen.
    column->addStretch(3);
    for (QWidget *widget :
        { static_cast<QWidget *>(m_lblNewUser), static_cast<QWidget *>(m_btnRegistration) })
        column->addWidget(widget);
    column->addSpacing(18);
    for (QWidget *widget :
        { static_cast<QWidget *>(m_lblForTarnwickUser), static_cast<QWidget *>(m_btnLogin) })
        column->addWidget(widget);
    column->addSpacing(18);
    // Stretches on both sides keep the button centred at its natural width instead of spanning the
    // column.
    auto *whyRow = new QHBoxLayout;
    whyRow->addStretch(1);
    whyRow->addWidget(m_whyRegisterButton);
    whyRow->addStretch(1);
    column->addLayout(whyRow);
    column->addStretch(1);
    setView(view);
}

void HomeVC::viewDidLoad()
{
    const double fontSize = UIDevice::getFontSizeForCurrentScreenType();
    styleTextButton(m_whyRegisterButton, text(QStringLiteral("3806-TextWhySignUp")),
        Fonts::named(QStringLiteral("Helvetica Neue"), fontSize));
    QObject::connect(m_whyRegisterButton, &Button::clicked, this, [this] { whySingUpAction(); });

    // Built now, so a tap presents a stack that already exists.
    preLoadWhyRegisterView();

    const QFont labelFont = Fonts::named(QStringLiteral("HelveticaNeue-Medium"), fontSize);
    for (auto [label, key] : { std::pair { m_lblNewUser, "3807-TextNewUser" },
             std::pair { m_lblForTarnwickUser, "3808-TextForTarnwickUser" } }) {
        label->setText(text(QString::fromLatin1(key)));
        label->setFont(labelFont);
        label->setTextColor(Qt::white);
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(0, 0, 0, 2);
    }

    const QFont buttonFont = Fonts::named(QStringLiteral("HelveticaNeue-Bold"), fontSize);
    for (auto [button, key] :
        { std::pair { m_btnLogin, "3809-TextLogin" }, std::pair { m_btnRegistration, "3812-TextRegister" },
            std::pair { m_btnSkip, "3811-TextSkip" } }) {
        button->setTitle(text(QString::fromLatin1(key)));
        styleButton(button, buttonFont);
        // Skip is styled like the others although it stays hidden.
        button->setMinimumHeight(45);
    }
    // The tag property matches the value the clicked handler passes directly to btnClicked.
    m_btnRegistration->setProperty("tag", kRegistrationTag);
    QObject::connect(m_btnLogin, &Button::clicked, this, [this] { onOpenLoginButtonPressed(); });
    QObject::connect(m_btnRegistration, &Button::clicked, this, [this] { btnClicked(kRegistrationTag); });
}

void HomeVC::viewWillAppear(bool animated)
{
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    setStatusBar(true, false);
}

void HomeVC::viewWillDisappear(bool animated)
{
    setStatusBar(false, true);
}

void HomeVC::preLoadWhyRegisterView()
{
    auto *why = new WhyRegisterVC;
    why->setDelegate(this);
    why->setTitle(text(QStringLiteral("3806-TextWhySignUp")));
    // Kept by this screen, so it can be shown as often as the user asks.
    m_whyRegisterNavigationVC = new NavigationController(why, this);
    m_whyRegisterNavigationVC->setModalPresentationStyle(PresentationStyle::FullScreen);
}

void HomeVC::whySingUpAction()
{
    // Skipped while anything is already presented on the root, so repeated taps do not present it
    // twice.
    if (m_whyRegisterNavigationVC && !presentedOnRoot())
        presentViewController(m_whyRegisterNavigationVC, true);
}

void HomeVC::onOpenLoginButtonPressed()
{
    pushLoginScreen(true, text(QStringLiteral("3809-TextLogin")));
}

void HomeVC::btnClicked(int tag)
{
    if (tag == kRegistrationTag)
        openRegistrationView();
}

void HomeVC::openRegistrationView()
{
    // Whatever is presented on the root, such as the explanation screen, is closed first without
    // animation so the push shows in this stack.
    if (ViewController *presented = presentedOnRoot())
        presented->dismissViewController(false);
    pushLoginScreen(false, text(QStringLiteral("3810-TextRegistration")));
}

void HomeVC::pushLoginScreen(bool isForLogin, const QString &title)
{
    NavigationController *navigation = navigationController();
    // Without a navigation stack, nothing is pushed.
    if (!navigation)
        return;
    auto *screen = new LoginVC(isForLogin);
    screen->setDelegate(this);
    screen->setTitle(title);
    navigation->pushViewController(screen, true);
}

void HomeVC::doneWithUserIdLogin(const QString &userId)
{
    // With no delegate set, the log-in goes no further.
    if (m_delegate)
        m_delegate->doneWithUserId(userId);
}
