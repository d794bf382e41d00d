#pragma once

#include "AccountViewController.h"

class Button;
class QTextBrowser;

// Receives the request to register from the why-sign-up screen.
class WhyRegisterVCDelegate
{
public:
    virtual ~WhyRegisterVCDelegate() = default;
    virtual void openRegistrationView() = 0;
};

// Explains why an account is needed, with Next (to the registration) and,
// in the navigation bar, Cancel. Main thread only.
class WhyRegisterVC : public AccountViewController
{
public:
    explicit WhyRegisterVC(QObject *parent = nullptr);

    void setDelegate(WhyRegisterVCDelegate *delegate) { m_delegate = delegate; }

    // The message as HTML: line feeds removed, line breaks trimmed at both
    // ends, split at "<br/><br/>", each piece a styled paragraph.
    static QString messageHtml(const QString &message, double fontSize);

    void openRegistration();
    void close();

    QTextBrowser *messageView() const { return m_message; }
    Button *nextButton() const { return m_next; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    WhyRegisterVCDelegate *m_delegate = nullptr;
    QTextBrowser *m_message = nullptr;
    Button *m_next = nullptr;
};
