#pragma once

#include "AccountViewController.h"

#include <QPointer>

class Button;
class Label;
class Toolbar;

// The settings screen: the distance unit, an entry to the preferences
// dialog (language and region, which a phone keeps in its system settings)
// and the account (change the e-mail address, password reset, log out). The settings tab shows it without its
// toolbar (isFromTabbar YES); presented from elsewhere it shows a toolbar
// with a back arrow that dismisses it. Main thread only.
class AboViewController : public AccountViewController
{
public:
    // Registers the "AboView" screen with the shell's module screens (the
    // settings tab and the start screen's settings button). Main thread.
    static void registerModuleScreen();

    explicit AboViewController(QObject *parent = nullptr);
    ~AboViewController() override;

    void setIsFromTabbar(bool fromTabbar) { m_isFromTabbar = fromTabbar; }
    bool isFromTabbar() const { return m_isFromTabbar; }
    // Kept for the callers, which pass -1; the screen does not use it.
    void setNModuleIndex(qint32 index) { m_nModuleIndex = index; }
    qint32 nModuleIndex() const { return m_nModuleIndex; }

    void onLogoutButtonPressed();
    void changeUnit();
    void changeEmailId();
    void btnResetPass_Click();
    void backButton_Click();
    // Opens the preferences dialog over this screen's window.
    void openPreferences();

    Toolbar *toolbar() const { return m_toolbar; }
    // The screen's name in the middle of that toolbar, where no navigation
    // bar above names it.
    Label *toolbarTitle() const { return m_toolbarTitle; }
    Button *btnChangeEmailId() const { return m_btnChangeEmailId; }
    Button *btnResetPass() const { return m_btnResetPass; }
    Button *unitButton() const { return m_unitButton; }
    Button *preferencesButton() const { return m_preferencesButton; }
    Button *logoutButton() const { return m_logoutButton; }
    Label *lblUnitTitle() const { return m_lblUnitTitle; }
    Label *lblUnitValue() const { return m_lblUnitValue; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void chooseUnit(bool meter);
    void showUnitInForce();
    // On a navigation stack above its first screen (not presented).
    bool isPushed() const;

    bool m_isFromTabbar = false;
    qint32 m_nModuleIndex = -1;
    Toolbar *m_toolbar = nullptr;
    Button *m_btnChangeEmailId = nullptr;
    Button *m_btnResetPass = nullptr;
    Button *m_unitButton = nullptr;
    Label *m_toolbarTitle = nullptr;
    Label *m_lblUnitTitle = nullptr;
    Label *m_lblUnitValue = nullptr;
    Button *m_preferencesButton = nullptr;
    Button *m_logoutButton = nullptr;
    // Shown by the toolbar, which does not own it.
    QPointer<Button> m_backArrow;
};
