#pragma once

#include "AccountViewController.h"
#include "UserInfoDelegate.h"
#include "WhyRegisterVC.h"

#include <QPointer>

class Button;
class ImageView;
class Label;
class NavigationController;

// The welcome screen: log in or register, and why an account is needed.
// Shown as the window's root while no user is stored; a successful log-in on
// the login screen it pushes reaches the delegate as doneWithUserId.
// Main thread only.
class HomeVC : public AccountViewController, public UserDetailsInfoDelegate, public WhyRegisterVCDelegate
{
public:
    static constexpr int kRegistrationTag = 5001;

    explicit HomeVC(QObject *parent = nullptr);

    // The welcome screen in a new navigation stack with a hidden bar, as the
    // launch and the logout make it the window's root.
    static NavigationController *makeWelcomeStack(UserInfoDelegate *delegate);

    // Non-owning: the application delegate outlives the screen.
    void setDelegate(UserInfoDelegate *delegate) { m_delegate = delegate; }
    UserInfoDelegate *delegate() const { return m_delegate; }

    // The picture for a screen type (0 to 6).
    static QString backgroundImageName(int screenType);

    void whySingUpAction();
    void onOpenLoginButtonPressed();
    void btnClicked(int tag);
    void openRegistrationView() override;
    void doneWithUserIdLogin(const QString &userId) override;

    NavigationController *whyRegisterNavigationVC() const { return m_whyRegisterNavigationVC; }
    Button *btnLogin() const { return m_btnLogin; }
    Button *btnRegistration() const { return m_btnRegistration; }
    Button *whyRegisterButton() const { return m_whyRegisterButton; }
    Label *lblNewUser() const { return m_lblNewUser; }
    Label *lblForTarnwickUser() const { return m_lblForTarnwickUser; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void preLoadWhyRegisterView();
    // The login (or, with false, the registration) screen, answering to this one.
    void pushLoginScreen(bool isForLogin, const QString &title);

    UserInfoDelegate *m_delegate = nullptr;
    QPointer<NavigationController> m_whyRegisterNavigationVC;
    ImageView *m_backgroundImageView = nullptr;
    Button *m_whyRegisterButton = nullptr;
    Label *m_lblNewUser = nullptr;
    Label *m_lblForTarnwickUser = nullptr;
    Button *m_btnLogin = nullptr;
    Button *m_btnRegistration = nullptr;
    Button *m_btnSkip = nullptr;
};
