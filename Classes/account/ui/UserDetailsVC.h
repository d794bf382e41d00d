#pragma once

#include "AccountViewController.h"

#include <QPointer>

class Button;
class Label;
class QLineEdit;

// Replaces the e-mail address of the logged-in account: the address in use,
// the new address and the current password; also offers the password reset.
// Presented by the account settings screen in its own navigation stack.
// Main thread only.
class UserDetailsVC : public AccountViewController
{
public:
    explicit UserDetailsVC(QObject *parent = nullptr);
    ~UserDetailsVC() override;

    // The save button.
    void btnDone_Clck();
    // The reset-password button.
    void showAlertViewForEmail_Id();
    void resetPassword(const QString &address);
    void close();

    Label *lblInstruction() const { return m_lblInstruction; }
    Label *lblCurrentIdTitle() const { return m_lblCurrentIdTitle; }
    Label *lblCurrentId() const { return m_lblCurrentId; }
    QLineEdit *txtUserId() const { return m_txtUserId; }
    QLineEdit *txtPassword() const { return m_txtPassword; }
    Button *btnDone() const { return m_btnDone; }
    Button *resetPasswordButton() const { return m_resetPasswordButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setUpControlls();
    void changed(const QString &newAddress);

    Label *m_lblInstruction = nullptr;
    Label *m_lblCurrentIdTitle = nullptr;
    Label *m_lblCurrentId = nullptr;
    QLineEdit *m_txtUserId = nullptr;
    QLineEdit *m_txtPassword = nullptr;
    Button *m_btnDone = nullptr;
    Button *m_resetPasswordButton = nullptr;
    Button *m_btnSupport = nullptr;
    // Shown by the navigation bar, which does not own it.
    QPointer<Button> m_closeButton;
};
