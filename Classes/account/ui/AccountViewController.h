#pragma once

#include "ViewController.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>

#include "AlertController.h"
class Button;
class QLineEdit;

// The base of the account screens: texts by key, the one-button alert, the
// progress overlay (queued onto the main queue, as the screens expect) and
// the shared look of buttons and fields. Main thread only.
class AccountViewController : public ViewController
{
public:
    static const QColor kBlue;
    static const QColor kButtonBackground;

    explicit AccountViewController(QObject *parent = nullptr);

    // The text of a key, or the empty text when it has none.
    static QString text(const QString &key);

    // The kit's one-button alert: no title, the text unchanged, "OK".
    void showOkAlertWithMessage(const QString &message, std::function<void()> handler = {});
    // An alert with a title and a message (keys) and one "275-OK" button.
    void showTitledAlert(const QString &titleKey, const QString &messageKey);
    // The password-reset prompt: an e-mail field, "275-OK" and "131-ButtonCANCEL".
    void showPasswordResetPrompt(std::function<void(const QString &address)> onOk);
    // The alert shown last, while it is up (tests).
    AlertController *currentAlert() const { return m_alert; }

    void showLoadingView();
    void hideLoadingView();
    // Removes every overlay left on the view.
    void removeLoadingViews();

    // Asks for a password-reset mail and tells the answer (the overlay is up
    // while it runs). Checks the network first.
    void requestPasswordReset(const QString &address);

    // The status bar as the application keeps it (no bar is drawn here):
    // hidden or shown, and the dark (default) or light style.
    static void setStatusBar(bool hidden, bool lightContent);

protected:
    // Presents an alert over whatever this screen shows on top already, and
    // remembers it as the current alert.
    void present(AlertController *alert);
    // The screen that presents for this one: its outermost container.
    ViewController *rootScreen();
    // The screen presented on top of this one's root, or nullptr.
    ViewController *presentedOnRoot();

    // White, 0.9 alpha background, blue title, the font.
    static void styleButton(Button *button, const QFont &font);
    // Underlined white text that turns light grey on black (alpha 0.3) while pressed.
    static void styleTextButton(Button *button, const QString &title, const QFont &font);
    // White, 0.9 alpha background; text 12.5 points in.
    static void styleField(QLineEdit *field, const QFont &font);
    // The bars' back arrow: a blue title beside the blue left arrow,
    // `width` by 30 points.
    static Button *backArrowButton(const QString &title, int width);

private:
    QPointer<AlertController> m_alert;
};
