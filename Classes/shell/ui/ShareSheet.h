#pragma once

#include "MailComposer.h"

#include <QDialog>
#include <QPixmap>

#include <functional>

class QPushButton;

// The desktop's share sheet for a text and a picture: by mail (the compose
// screen, with the subject given) or saved as a text file in the user's
// documents folder. Finishing - with or without sharing - is reported once.
// Main thread only.
class ShareSheet : public QDialog
{
    Q_OBJECT

public:
    enum class Activity { None, Mail, Save };
    using Completion = std::function<void(Activity activity, bool completed)>;

    ShareSheet(
        const QString &text, const QPixmap &picture, const QString &subject, QWidget *parent = nullptr);

    // Its least width, and the room a title bar's buttons take beside the
    // title.
    static constexpr int kLeastWidth = 320;
    static constexpr int kTitleBarButtonsRoom = 160;

    void setCompletion(Completion completion) { m_completion = std::move(completion); }

    QString text() const { return m_text; }
    QString subject() const { return m_subject; }
    QPushButton *mailButton() const { return m_mail; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    void shareByMail();
    // The file written, or empty when it could not be written.
    QString saveToDocuments();
    // The file the last save wrote (empty before one, or when it failed).
    QString savedPath() const { return m_savedPath; }
    // Where saved texts go: the user's documents folder (a setting-free
    // desktop default); tests point it elsewhere.
    static void setSaveFolder(const QString &folder);
    static QString saveFolderPath();

protected:
    void reject() override;

private:
    void finish(Activity activity, bool completed);

    QString m_text;
    QPixmap m_picture;
    QString m_subject;
    Completion m_completion;
    QString m_savedPath;
    bool m_finished = false;
    QPushButton *m_mail = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
