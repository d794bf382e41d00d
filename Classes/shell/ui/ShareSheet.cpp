/*
 * A modal dialog offering mail, save or cancel for a text and a picture. Every path ends in
 * finish, which closes the dialog and calls the completion once. Mail hides the sheet and hands
 * over to a compose dialog whose result finishes it. Save writes a new, uniquely named UTF-8 text
 * file into the save folder, which all sheets share.
 */
#include "ShareSheet.h"

#include "AtomicFile.h"
#include "FileFailure.h"
#include "Localization.h"
#include "MailComposeDialog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Empty until setSaveFolder is called; empty means the documents location.
QString &saveFolder()
{
    static QString folder;
    return folder;
}

QString text(const char *key)
{
    return Localization::text(QString::fromLatin1(key));
}

} // namespace

void ShareSheet::setSaveFolder(const QString &folder)
{
    saveFolder() = folder;
}

QString ShareSheet::saveFolderPath()
{
    const QString folder = saveFolder();
    // setSaveFolder("") restores the default. If the documents location is also empty,
    // saveToDocuments reports a failure.
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : folder;
}

ShareSheet::ShareSheet(const QString &text, const QPixmap &picture, const QString &subject, QWidget *parent)
    : QDialog(parent)
    , m_text(text)
    , m_picture(picture)
    , m_subject(subject)
{
    setObjectName(QStringLiteral("ShareSheet"));
    setWindowTitle(subject);
    auto *layout = new QVBoxLayout(this);
    // The title once more inside: a desktop that attaches a modal dialog to
    // its window draws no title bar for it.
    auto *title = new QLabel(subject, this);
    title->setObjectName(QStringLiteral("shareTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Scales the default size by 1.3, so 10 pt becomes 13 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    layout->addWidget(title);
    // Wide enough that a title bar shows the whole title beside its
    // buttons, instead of "Recomm…Pinlore"; the heading's width as well.
    QFont barFont = font();
    barFont.setBold(true);
    // The largest of three widths. With a subject 200 px wide in the bold bar font, the middle
    // term is 200 + 160 = 360, beating 320. A 260 px heading with 11 px margins gives 282, so the
    // result is 360.
    setMinimumWidth(
        std::max({ kLeastWidth, QFontMetrics(barFont).horizontalAdvance(subject) + kTitleBarButtonsRoom,
            QFontMetrics(titleFont).horizontalAdvance(subject) + 2 * layout->contentsMargins().left() }));
    auto *preview = new QHBoxLayout;
    auto *icon = new QLabel(this);
    // Fits the picture inside 60 x 60, keeping its aspect; a null picture leaves the icon empty.
    icon->setPixmap(picture.scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    preview->addWidget(icon);
    auto *body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("shareText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    preview->addWidget(body, 1);
    layout->addLayout(preview);
    m_mail = new QPushButton(::text("ShareSheet-Mail"), this);
    m_save = new QPushButton(::text("ShareSheet-Save"), this);
    m_cancel = new QPushButton(::text("131-ButtonCANCEL"), this);
    for (QPushButton *button : { m_mail, m_save, m_cancel }) {
        button->setMinimumHeight(40);
        layout->addWidget(button);
    }
    connect(m_mail, &QPushButton::clicked, this, &ShareSheet::shareByMail);
    // Save reports completed only when a path came back.
    connect(m_save, &QPushButton::clicked, this,
        [this] { finish(Activity::Save, !saveToDocuments().isEmpty()); });
    // Cancel goes through the overridden reject, so it reports Activity::None, as the Escape key
    // does.
    connect(m_cancel, &QPushButton::clicked, this, &ShareSheet::reject);
}

void ShareSheet::shareByMail()
{
    MailMessage mail;
    mail.setSubject(m_subject);
    mail.setMessageBody(m_text, false);
    QByteArray png;
    QBuffer buffer(&png);
    // Attached only when the picture is non-null and encodes as PNG; otherwise the mail carries
    // just the text.
    if (!m_picture.isNull() && buffer.open(QIODevice::WriteOnly) && m_picture.save(&buffer, "PNG"))
        mail.addAttachmentData(png, QStringLiteral("image/png"), QStringLiteral("AppIcon180.png"));
    auto *compose = new MailComposeDialog(mail, parentWidget());
    compose->setAttribute(Qt::WA_DeleteOnClose);
    // Sent or Saved count as completed; any other result reports Mail with false.
    compose->setResultHandler([this](MailComposer::Result result, const QString &) {
        finish(Activity::Mail, result == MailComposer::Result::Sent || result == MailComposer::Result::Saved);
    });
    // Hiding does not finish: the sheet waits for the compose result before calling finish.
    hide();
    compose->open();
}

QString ShareSheet::saveToDocuments()
{
    // Cleared first, so a failed save leaves savedPath() empty.
    m_savedPath.clear();
    // The share screen tells where the text went, or that it did not.
    const FileFailure::ScreenTells told;
    const QString folder = saveFolderPath();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        FileFailure::saveFailed(folder, QStringLiteral("the folder cannot be made"));
        return QString();
    }
    // A fresh name: an earlier recommendation is never overwritten.
    QString path = QDir(folder).filePath(QStringLiteral("Pinlore.txt"));
    // Counts up from 2: with Pinlore.txt and Pinlore-2.txt present, the text goes to
    // Pinlore-3.txt.
    for (int n = 2; QFile::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("Pinlore-%1.txt").arg(n));
    AtomicFile file(path, AtomicFile::Replace::Never);
    if (!(file.open() && file.write(m_text.toUtf8() + '\n') && file.commit()))
        return QString(); // a failure is reported by the file
    m_savedPath = path;
    return path;
}

void ShareSheet::reject()
{
    finish(Activity::None, false);
}

// m_finished makes any second call a no-op. Calling QDialog::reject directly closes the dialog
// without re-entering the override. The completion runs after the close.
void ShareSheet::finish(Activity activity, bool completed)
{
    if (m_finished)
        return;
    m_finished = true;
    QDialog::reject();
    if (m_completion)
        m_completion(activity, completed);
}
