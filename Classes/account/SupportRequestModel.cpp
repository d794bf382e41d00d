/*
 * Holds the form's texts with their prompts as starting values, so a field counts as unfilled
 * while it equals its prompt. The form's edits come in through the setters, check() names the
 * first field still missing, and mail() turns the form into an HTML mail with the photos attached
 * as JPEG. Category texts and prompts are looked up through AccountText on every call rather than
 * stored.
 */
#include "SupportRequestModel.h"

#include "AccountText.h"
#include "SupportPhoto.h"

namespace {

QString line(const QString &labelKey, const QString &value)
{
    // Each line starts with a line break and a bold label followed by a colon, so the body itself
    // begins with a break.
    return QStringLiteral("<br><b>%1:</b> %2").arg(AccountText::text(labelKey), value);
}

} // namespace

QStringList SupportRequestModel::categories()
{
    return { AccountText::text(QStringLiteral("3936-TextSupportPickerClubMissing")),
        AccountText::text(QStringLiteral("3937-TextSupportPickerDataIncorrect")),
        AccountText::text(QStringLiteral("3546-TextSupportPickerItem7")) };
}

QString SupportRequestModel::categoryPrompt()
{
    return AccountText::text(QStringLiteral("3517-TextChooseCategory"));
}

QString SupportRequestModel::clubNamePrompt()
{
    return AccountText::text(QStringLiteral("3544-TextEnterClubAndPlaceName"));
}

QString SupportRequestModel::requestPrompt()
{
    return AccountText::text(QStringLiteral("3499-TextTypeRequest"));
}

QString SupportRequestModel::photoPrompt()
{
    return AccountText::text(QStringLiteral("3500-TextSelectPhoto"));
}

SupportRequestModel::SupportRequestModel()
{
    reset();
}

bool SupportRequestModel::isClubNameEnabled() const
{
    const QStringList all = categories();
    // Matched by text: the first two categories ask for the club and place, the third does not.
    return m_category == all.at(0) || m_category == all.at(1);
}

QString SupportRequestModel::afterEditing(const QString &text, const QString &prompt)
{
    // Example: "  \n" gives the prompt back, while " Club " is kept as typed, spaces included.
    return text.trimmed().isEmpty() ? prompt : text;
}

SupportRequestModel::Problem SupportRequestModel::check() const
{
    // An empty category fails as well as one still showing its prompt, and this check comes before
    // the others.
    if (m_category.isEmpty() || showsPrompt(m_category, categoryPrompt()))
        return Problem::Category;
    // With the club field asked for, the request text is not checked at all; otherwise the request
    // is required. Example: the second category with a club named and no request passes.
    if (isClubNameEnabled()) {
        if (showsPrompt(m_clubName, clubNamePrompt()))
            return Problem::ClubName;
    } else if (showsPrompt(m_request, requestPrompt())) {
        return Problem::Request;
    }
    return Problem::None;
}

QString SupportRequestModel::messageKey(Problem problem)
{
    switch (problem) {
    case Problem::Category:
        return QStringLiteral("3582-TextAlertForCategory");
    case Problem::ClubName:
        return QStringLiteral("3545-TextAlertForClubAndPlaceName");
    case Problem::Request:
        return QStringLiteral("3583-TextAlertForRequest");
    case Problem::None:
        break;
    }
    // Problem::None has no message and gives an empty key.
    return {};
}

bool SupportRequestModel::addPhoto(const QImage &photo)
{
    // A fourth photo and a null image are both refused without changing the list.
    if (!canAddPhoto() || photo.isNull())
        return false;
    m_photos.append(photo);
    return true;
}

QString SupportRequestModel::photoName(int index)
{
    // Example: index 0 gives IMG_1.jpg, index 2 gives IMG_3.jpg.
    return QStringLiteral("IMG_%1.jpg").arg(index + 1);
}

void SupportRequestModel::reset()
{
    // The prompts become the texts, so a new or reset form fails check() with Problem::Category.
    m_category = categoryPrompt();
    m_clubName = clubNamePrompt();
    m_request = requestPrompt();
    m_photos.clear();
}

QString SupportRequestModel::body(const QString &deviceBlock) const
{
    QString text = line(QStringLiteral("3516-TextCategory"), m_category);
    // Always written; a field that still shows its prompt holds no club.
    text += line(QStringLiteral("3544-TextEnterClubAndPlaceName"),
        showsPrompt(m_clubName, clubNamePrompt()) ? QString() : m_clubName);
    // Unlike the club line, the comment line is left out entirely while the request shows its
    // prompt.
    if (!showsPrompt(m_request, requestPrompt()))
        text += line(QStringLiteral("3588-Comment"), m_request);
    // The caller's device block is appended unchanged after the form's lines.
    return text + deviceBlock;
}

MailMessage SupportRequestModel::mail(const QString &supportAddress, const QString &deviceBlock) const
{
    MailMessage message;
    message.setToRecipients({ supportAddress });
    message.setSubject(m_category);
    message.setMessageBody(body(deviceBlock), true);
    // Each photo is encoded to JPEG only now, and its attachment name comes from photoName, so
    // names match those the form shows.
    for (int i = 0; i < m_photos.size(); ++i)
        message.addAttachmentData(
            SupportPhoto::jpegData(m_photos.at(i)), QStringLiteral("image/jpeg"), photoName(int(i)));
    return message;
}
