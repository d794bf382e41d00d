#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AlertController;

// Tells the user something once per run, in the app's language: an alert
// with a title, a message and "OK", when a named notification comes (from
// any thread) or at once when what it tells was known before the notice was
// made. The alert waits until the app has attached the notice to a window
// whose screens stay (the launch screen is replaced at once), then goes over
// that window's top screen.
// Main thread only (the notification may come from any thread).
class OnceNotice : public QObject
{
public:
    struct Text
    {
        QString notification;
        QString titleKey;
        QString messageKey;
        // The alert's object name, for tests and tools.
        QString objectName;
        // Takes the place of "%@" in the message.
        QString argument = {};
    };

    OnceNotice(Text text, bool knownAlready, QObject *parent = nullptr);
    ~OnceNotice() override;

    // From now on the key window may carry the alert; it shows at once when
    // what it tells is known already.
    void attach();

    // The alert shown now, or nullptr.
    AlertController *alert() const;

protected:
    // The alert went up over a screen.
    virtual void shown() { }
    // The user answered it (OK): what it told has been seen.
    virtual void answered() { }

private:
    void showOnce();

    Text m_text;
    bool m_known = false;
    bool m_attached = false;
    bool m_shown = false;
    QPointer<AlertController> m_alert;
};
