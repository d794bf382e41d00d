#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AlertController;

// Tells the user that a change of theirs could not be saved (a full disk, a
// folder the app may not write), over the top screen of the key window, so
// that they can make room and try again. A burst of failures (a full disk
// fails many saves at once) shows one alert, which counts them while it is
// up; a further alert comes only after that one was closed.
// While one lives it is FileFailure's notice sink: saves may fail on any
// thread, and each report is handed to the main thread's queue.
// Main thread only (the sink it installs: any thread).
class SaveFailureNotice : public QObject
{
public:
    explicit SaveFailureNotice(QObject *parent = nullptr);
    ~SaveFailureNotice() override;

    // The alert shown now, or nullptr.
    AlertController *alert() const;
    // The failed saves the shown alert tells of (0 when none is shown).
    int failures() const { return alert() ? m_failures : 0; }

    // The alert's text for `count` failed saves, the last of `path`.
    static QString message(int count, const QString &path, const QString &reason);

private:
    void failed(const QString &path, const QString &reason);
    void show();
    bool showing() const;

    QPointer<AlertController> m_alert;
    int m_failures = 0;
    bool m_showQueued = false;
    QString m_path;
    QString m_reason;
};
