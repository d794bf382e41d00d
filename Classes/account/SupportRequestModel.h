#pragma once

#include "MailMessage.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The contents of the support request form: the category, the club and
// place, the request text and up to three photos. A field "shows its prompt"
// while its text equals the prompt's text, as the form keeps prompts as the
// fields' own text. Checks the form and writes the mail. Threads: the
// owner's.
class SupportRequestModel
{
public:
    static constexpr int kMaxPhotos = 3;

    enum class Problem { None, Category, ClubName, Request };

    // The three category texts, in the picker's order.
    static QStringList categories();
    static QString categoryPrompt();
    static QString clubNamePrompt();
    static QString requestPrompt();
    static QString photoPrompt();

    SupportRequestModel();

    QString category() const { return m_category; }
    QString clubName() const { return m_clubName; }
    QString request() const { return m_request; }
    void setCategory(const QString &text) { m_category = text; }
    void setClubName(const QString &text) { m_clubName = text; }
    void setRequest(const QString &text) { m_request = text; }

    // The club and place field is asked for: the first two categories.
    bool isClubNameEnabled() const;
    static bool showsPrompt(const QString &text, const QString &prompt) { return text == prompt; }
    // A field whose text is only spaces and line breaks gets its prompt back.
    static QString afterEditing(const QString &text, const QString &prompt);

    // The first check that fails, in the form's order.
    Problem check() const;
    // The message key of a failed check.
    static QString messageKey(Problem problem);

    const QList<QImage> &photos() const { return m_photos; }
    bool canAddPhoto() const { return m_photos.size() < kMaxPhotos; }
    // False when three photos are attached already.
    bool addPhoto(const QImage &photo);
    void clearPhotos() { m_photos.clear(); }

    // The category, club and request back to their prompts; no photos.
    void reset();

    // The name of the photo at index in the list, in the form and as the
    // mail's attachment alike: IMG_1.jpg for the first.
    static QString photoName(int index);

    // The mail to the support address: subject the category, the body's
    // lines (the club line with an empty value while its field shows the
    // prompt), then the device block (made by the caller with the user id),
    // the photos named by photoName in list order.
    MailMessage mail(const QString &supportAddress, const QString &deviceBlock) const;
    QString body(const QString &deviceBlock) const;

private:
    QString m_category;
    QString m_clubName;
    QString m_request;
    QList<QImage> m_photos;
};
