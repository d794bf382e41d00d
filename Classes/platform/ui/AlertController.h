#pragma once

#include "ViewController.h"

#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// One button of an alert.
struct AlertAction
{
    enum class Style { Default, Cancel, Destructive };

    QString title;
    Style style = Style::Default;
    std::function<void()> handler;
};

// A centred alert or a bottom action sheet, presented over the screen below
// it (which stays appeared). Buttons are numbered in the order the platform
// shows them:
//   alert, two buttons:  side by side, the cancel button at the left (0);
//   alert, otherwise:    stacked in the order added, the cancel button last;
//   action sheet:        destructive buttons first, then the others in the
//                        order added, the cancel button last.
// A tap dismisses the alert, then runs that button's handler. Main thread
// only.
class AlertController : public ViewController
{
    Q_OBJECT

public:
    enum class Style { Alert, ActionSheet };

    AlertController(
        const QString &title, const QString &message, Style style = Style::Alert, QObject *parent = nullptr);

    QString alertTitle() const { return m_title; }
    QString message() const { return m_message; }
    // A shown alert takes the new text at once (a count that grows while
    // it is up).
    void setMessage(const QString &message);
    Style preferredStyle() const { return m_style; }

    void addAction(const AlertAction &action);
    void addAction(const QString &title, AlertAction::Style style, std::function<void()> handler = {});
    // The button that Return presses while no button has the focus (the
    // index in the order the actions were added), drawn in bold as the
    // phone marks it; -1, the default, leaves Return to the first button
    // that is not the cancel button.
    void setPreferredAction(int addedIndex);
    // A text field shown under the message; configure sets it up.
    void addTextField(const std::function<void(QLineEdit *)> &configure = {});
    QList<QLineEdit *> textFields() const { return m_fields; }

    // The buttons' titles in the platform's order (see above).
    QStringList buttonTitles() const;
    int buttonCount() const { return int(m_actions.size()); }
    int cancelButtonIndex() const;
    int destructiveButtonIndex() const;
    // What tapping a button does; tests call it. Out-of-range indexes only
    // dismiss.
    void tapButton(int index, bool animated = true);
    // Closes itself after the delay as if button 0 were tapped (a button-
    // less alert just closes), unless it was closed before.
    void dismissAfter(double seconds);

    // Presents on the top-most screen of the key window; false when there
    // is none or it refused.
    bool presentOnTop(bool animated = true);

    // Escape cancels the alert (its cancel button, its only button, or a
    // button that only closes it) and Return presses the button with the
    // focus, else the preferred one, else its first button that is not the
    // cancel button, wherever the focus is: in the alert, on the screen
    // beneath or nowhere. Tab, Shift+Tab and the arrow keys move the focus
    // among the alert's fields and buttons only; the first of them from
    // nowhere frames the first button (Shift+Tab the last).
    bool goBackByKey() override;
    bool confirmByKey() override;
    // Closed by its buttons only: an alert without a button for Escape
    // stays.
    bool dismissByKey() override { return false; }
    // The buttons in the platform's order (see above); empty before the
    // view is made.
    QList<QPushButton *> buttons() const;

Q_SIGNALS:
    void buttonTapped(int index);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    QList<AlertAction> ordered() const;
    // The actions' indexes in the order added, in the platform's order.
    QList<int> orderedIndexes() const;
    // Tab, Shift+Tab and the arrow keys: the next or previous field or
    // button, round the alert; from none the first of them (the last when
    // fromNoneToLast: Shift+Tab).
    void moveFocus(bool forward, bool fromNoneToLast);
    // The button that key presses; false when it has none.
    bool pressByKey(int key);
    // The key the window passes on is the one that opened the alert.
    bool isAnsweredByOpeningKey();

    QString m_title;
    QString m_message;
    Style m_style;
    QList<AlertAction> m_actions;
    QList<std::function<void(QLineEdit *)>> m_fieldSetups;
    QList<QLineEdit *> m_fields;
    bool m_done = false;
    // The window's key count when the alert came: the key that opened it
    // (Return in a field) does not answer it as well.
    qint64 m_keyWhenShown = -1;
    int m_preferred = -1;
    QList<QPointer<QPushButton>> m_buttons;
    QPointer<QLabel> m_messageLabel;
    std::function<void()> m_relayout;
};
