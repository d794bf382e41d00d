/*
 * Drives the support request form through its field checks, category picker, photo attachments
 * with preview, gallery, mail composition, outbox and its opening from the directory. The fixture
 * fixes the support address and installs a photo chooser that returns m_nextPhoto. Setting that
 * path before the photo button is pressed therefore decides which file the form receives. The
 * helpers script a user's steps: edit wraps a change in focus events, chooseCategory opens and
 * confirms the picker, and pickPhoto and attachPhoto walk the sheet, the preview and the follow-up
 * alert. Asynchronous steps are awaited with waitUntil and settle.
 */
#include "AccountScreenTest.h"

#include "AccountDefaults.h"
#include "AccountSettings.h"
#include "AppModules.h"
#include "BarButtonItem.h"
#include "DeviceInfo.h"
#include "DirectoryScreens.h"
#include "GalleryVC.h"
#include "ImagePreviewViewController.h"
#include "KeyEvents.h"
#include "Label.h"
#include "Localization.h"
#include "MailComposeDialog.h"
#include "MailComposer.h"
#include "MailReader.h"
#include "MailSettings.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PointerEvents.h"
#include "SupportRequestsVC.h"
#include "Toolbar.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>

namespace {

class SupportRequestScreenTest : public AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        AppConfig::shared().setOverride(
            AccountSettings::kSupportAddress, QStringLiteral("help@pinlore.example"));
        // The chooser ignores its parent widget and returns the value m_nextPhoto holds when it is
        // called, not when it is installed.
        SupportRequestsVC::setPhotoChooser([this](QWidget *) { return m_nextPhoto; });
    }

    void TearDown() override
    {
        // Cleared before the base tear-down, since the static chooser holds a lambda that captures
        // this fixture.
        SupportRequestsVC::setPhotoChooser({});
        AccountScreenTest::TearDown();
    }

    SupportRequestsVC *show()
    {
        auto *form = new SupportRequestsVC;
        form->setTitle(text("3497-SupportModule"));
        m_window->setRootViewController(new NavigationController(form));
        // Settling lets the form lay out before tests read its texts or take screenshots.
        settle();
        return form;
    }

    // A picture file in the sandbox, `width` by `height`, one colour.
    QString pictureFile(const QString &name, int width, int height, QColor colour)
    {
        // RGB32 has no alpha, so the file holds one solid colour. A second call with the same name
        // writes over the same path under the sandbox root.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(root()).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Sends the focus-in and focus-out events a user's edit would produce around the change, so
    // the form's focus handling runs. The first test relies on this when blanks turn back into the
    // prompt.
    static void edit(QWidget *field, const std::function<void()> &change)
    {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(field, &in);
        change();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(field, &out);
    }

    // The picker exists only while it is open, so it is null again after Done. ASSERT_NE in this
    // void helper returns from the helper only, not from the test.
    static void chooseCategory(SupportRequestsVC *form, int row)
    {
        form->btnCategoeyClicked();
        ASSERT_NE(form->pkrCategory(), nullptr);
        form->pkrCategory()->setCurrentRow(row);
        form->btnDoneClick();
        EXPECT_EQ(form->pkrCategory(), nullptr);
    }

    // Null when no root is set or nothing is presented over it.
    ViewController *presented() const
    {
        return m_window->rootViewController() ? m_window->rootViewController()->presentedViewController()
                                              : nullptr;
    }

    // Photo button, "choose photo" in the sheet, then the preview.
    ImagePreviewViewController *pickPhoto(SupportRequestsVC *form, const QString &path)
    {
        // Set before the click because the chooser reads it only when the sheet's select button
        // runs.
        m_nextPhoto = path;
        form->btnPhoto()->click();
        EXPECT_TRUE(waitUntil([&] { return form->currentAlert() != nullptr; }));
        AlertController *sheet = form->currentAlert();
        // Without a sheet the helper returns null, and the callers assert on that.
        if (!sheet)
            return nullptr;
        // No camera on the desktop: only the picture files.
        EXPECT_EQ(
            sheet->buttonTitles(), QStringList({ text("3502-ButtonSelectPhoto"), text("131-ButtonCANCEL") }));
        // Index 0 is the select-photo button, as checked just above.
        sheet->tapButton(0);
        // The preview is presented asynchronously, hence the wait.
        EXPECT_TRUE(
            waitUntil([&] { return dynamic_cast<ImagePreviewViewController *>(presented()) != nullptr; }));
        return dynamic_cast<ImagePreviewViewController *>(presented());
    }

    void attachPhoto(SupportRequestsVC *form, const QString &path)
    {
        // Counts the photos first, so the helper can wait for exactly one more after Use. The form
        // then shows a follow-up alert (more photos, or the maximum reached), which the caller
        // must answer.
        const int before = int(form->model().photos().size());
        ImagePreviewViewController *preview = pickPhoto(form, path);
        ASSERT_NE(preview, nullptr);
        preview->chooseButton()->click();
        ASSERT_TRUE(waitUntil([&] { return form->model().photos().size() == before + 1; }));
        ASSERT_TRUE(waitUntil([&] { return form->currentAlert() != nullptr; }));
    }

    QString m_nextPhoto;
};

// Send checks the fields in order: the category first, then the club name for categories that need
// one, then the request text.
TEST_F(SupportRequestScreenTest, SendAsksForTheMissingFieldsInOrder)
{
    SupportRequestsVC *form = show();
    EXPECT_EQ(form->txtCategory()->text(), text("3517-TextChooseCategory"));
    EXPECT_FALSE(form->isClubNameEnabled());
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("SupportRequestsView")).isEmpty());

    // A request alone is not enough without a category.
    edit(form->txtRequest(), [&] { form->txtRequest()->setPlainText(QStringLiteral("Please help")); });
    form->btnSend()->click();
    EXPECT_EQ(alertMessage(form), text("3582-TextAlertForCategory"));
    closeAlert(form);

    // The picker marks the current row and the first category asks for the club.
    form->btnCategoeyClicked();
    ASSERT_NE(form->pkrCategory(), nullptr);
    EXPECT_EQ(form->pkrCategory()->item(0)->text(),
        QStringLiteral("\u2713") + text("3936-TextSupportPickerClubMissing"));
    EXPECT_EQ(form->pkrCategory()->item(1)->text(),
        QStringLiteral("   ") + text("3937-TextSupportPickerDataIncorrect"));
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("SupportRequestsView-picker")).isEmpty());
    // Done with no row chosen takes the marked row 0. That row's text fills the field and enables
    // the club name.
    form->btnDoneClick();
    EXPECT_EQ(form->txtCategory()->text(), text("3936-TextSupportPickerClubMissing"));
    EXPECT_TRUE(form->isClubNameEnabled());
    form->btnSend()->click();
    EXPECT_EQ(alertMessage(form), text("3545-TextAlertForClubAndPlaceName"));
    closeAlert(form);

    // "Other request" hides the club; a request of blanks turns back into the prompt.
    chooseCategory(form, 2);
    EXPECT_FALSE(form->isClubNameEnabled());
    // Spaces and a newline count as empty, so focus-out restores the prompt and Send asks for the
    // request.
    edit(form->txtRequest(), [&] { form->txtRequest()->setPlainText(QStringLiteral("  \n ")); });
    EXPECT_EQ(form->txtRequest()->toPlainText(), text("3499-TextTypeRequest"));
    form->btnSend()->click();
    EXPECT_EQ(alertMessage(form), text("3583-TextAlertForRequest"));
    closeAlert(form);

    // Without mail set up: the message instead of a composer.
    edit(form->txtRequest(), [&] { form->txtRequest()->setPlainText(QStringLiteral("Please help")); });
    // The override stays set for the rest of this test.
    AppConfig::shared().setOverride(MailSettings::kEnabled, QStringLiteral("no"));
    form->btnSend()->click();
    EXPECT_EQ(form->mailComposer(), nullptr);
    EXPECT_EQ(alertMessage(form), text("3684-TextMailSetupError"));
    closeAlert(form);
    // The refused send keeps the typed request.
    EXPECT_EQ(form->txtRequest()->toPlainText(), QStringLiteral("Please help"));
}

TEST_F(SupportRequestScreenTest, ThreePhotosGoOutAsJpegAttachmentsAndTheFormEmpties)
{
    // The user id set here reappears on the identifier line of the mail body.
    AccountDefaults::setUserId(QStringLiteral("Golfer@Example.com"));
    SupportRequestsVC *form = show();
    chooseCategory(form, 0);
    // Row 0 asks for a club, so the club name is filled.
    edit(form->txtClubName(), [&] { form->txtClubName()->setText(QStringLiteral("GC Köln, Köln")); });

    const QColor colours[] = { Qt::red, Qt::green, Qt::blue };
    for (int i = 0; i < 3; ++i) {
        // Widths 60, 61 and 62 and one height of 40 px. The height is checked again on each JPEG
        // part at the end.
        attachPhoto(form, pictureFile(QStringLiteral("photo%1.png").arg(i), 60 + i, 40, colours[i]));
        if (i < 2) {
            // Offer of more photos: two buttons, cancel at the left.
            EXPECT_EQ(form->currentAlert()->alertTitle(), text("3650-TextWeitereFotos"));
            EXPECT_EQ(form->currentAlert()->message(), text("3580-TextAddMorePicture"));
            // Button 0 is the cancel at the left, which declines further photos. After the third
            // photo it closes the maximum note instead.
            form->currentAlert()->tapButton(0);
        } else {
            EXPECT_EQ(form->currentAlert()->alertTitle(), text("3642-TextThankYou"));
            EXPECT_EQ(form->currentAlert()->message(), text("3581-TextMaxImageAlert"));
            form->currentAlert()->tapButton(0);
        }
        ASSERT_TRUE(waitUntil([&] { return form->currentAlert() == nullptr; }));
    }
    ASSERT_EQ(form->tblImageList()->count(), 3);
    // One name for one photo: as listed here, so attached to the mail.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form->tblImageList()->item(i)->text(), QStringLiteral("IMG_%1.jpg").arg(i + 1));
    // Each row is 44 px high, so three rows give 132 px.
    EXPECT_EQ(form->tblImageList()->height(), 3 * 44);
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("SupportRequestsView-photos")).isEmpty());

    // A fourth is refused at the button.
    form->btnPhoto()->click();
    EXPECT_EQ(alertMessage(form), text("3581-TextMaxImageAlert"));
    closeAlert(form);

    form->btnSend()->click();
    MailComposeDialog *mail = form->mailComposer();
    ASSERT_NE(mail, nullptr);
    const MailMessage message = mail->message();
    // The subject is the chosen category's text.
    EXPECT_EQ(message.subject(), text("3936-TextSupportPickerClubMissing"));
    EXPECT_TRUE(message.body().startsWith(
        QStringLiteral("<br><b>%1:</b> %2<br><b>%3:</b> GC Köln, Köln<br><br><b>")
            .arg(text("3516-TextCategory"), text("3936-TextSupportPickerClubMissing"),
                text("3544-TextEnterClubAndPlaceName"))))
        << message.body().toStdString();
    EXPECT_FALSE(message.body().contains(text("3588-Comment")));
    // The user id, as typed, stands on the identifier line.
    EXPECT_TRUE(
        message.body().contains(QStringLiteral("<b>%1:</b> Golfer@Example.com").arg(text("3550-TextUDID"))));

    // No mail server: the message goes to the outbox, and the form empties.
    mail->send();
    // The wait is on the photo list, which the form clears together with its fields once the mail
    // is saved.
    ASSERT_TRUE(waitUntil([&] { return form->model().photos().isEmpty(); }));
    EXPECT_EQ(form->txtCategory()->text(), text("3517-TextChooseCategory"));
    EXPECT_EQ(form->txtClubName()->text(), text("3544-TextEnterClubAndPlaceName"));
    EXPECT_EQ(form->tblImageList()->count(), 0);
    // Exactly one .eml file is expected. It is parsed back to check the subject and the
    // attachments.
    const QStringList saved = QDir(MailComposer::outboxPath()).entryList({ QStringLiteral("*.eml") });
    ASSERT_EQ(saved.size(), 1);
    QFile file(QDir(MailComposer::outboxPath()).filePath(saved.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ReadMail read = ReadMail::parse(file.readAll());
    EXPECT_EQ(read.subject, text("3936-TextSupportPickerClubMissing"));
    QStringList names;
    for (const MailPart &part : read.parts) {
        // Only JPEG parts are collected. PNG inputs must arrive as JPEG and keep their 40 px
        // height.
        if (part.contentType != "image/jpeg")
            continue;
        names << part.fileName;
        QImage image;
        EXPECT_TRUE(image.loadFromData(part.body, "JPG"));
        EXPECT_EQ(image.height(), 40);
    }
    // Names follow the attach order, numbered from 1.
    EXPECT_EQ(names, QStringList({ "IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg" }));
}

// Sent as a user sends it: typed into the request field, Send clicked, the
// mail saved, the note about it closed with Escape. The form is empty again
// with its prompts (the request field too, although it had the keys last),
// and the untouched club field sent no club.
TEST_F(SupportRequestScreenTest, AfterSendingTheFieldsShowTheirPrompts)
{
    SupportRequestsVC *form = show();
    // Activating the window lets typed keys reach the focused widget.
    ASSERT_TRUE(KeyEvents::activate(m_window.get()));
    chooseCategory(form, 2);
    // Mouse focus, as a click gives it. Settling runs the focus-in handling before the typing
    // starts.
    form->txtRequest()->setFocus(Qt::MouseFocusReason);
    settle();
    KeyEvents::type(m_window.get(), QStringLiteral("Scores vanish"));
    EXPECT_EQ(form->txtRequest()->toPlainText(), QStringLiteral("Scores vanish"));
    // A press and release at the button's centre, as a real click delivers them rather than
    // click().
    PointerEvents::mouse(form->btnSend(), QEvent::MouseButtonPress, form->btnSend()->rect().center());
    PointerEvents::mouse(form->btnSend(), QEvent::MouseButtonRelease, form->btnSend()->rect().center());
    QPointer<MailComposeDialog> mail = form->mailComposer();
    ASSERT_NE(mail, nullptr);
    // Row 2's text is the other-request item. The club field was never edited, so nothing follows
    // its label before the line break.
    EXPECT_TRUE(mail->message().body().startsWith(
        QStringLiteral("<br><b>%1:</b> %2<br><b>%3:</b> <br>")
            .arg(text("3516-TextCategory"), text("3546-TextSupportPickerItem7"),
                text("3544-TextEnterClubAndPlaceName"))))
        << mail->message().body().toStdString();
    mail->send();
    // The QPointer turns null if the dialog is deleted, so the wait accepts either deletion or
    // hiding.
    ASSERT_TRUE(waitUntil([&] { return !mail || !mail->isVisible(); }));
    // The note is whatever alert sits on top of the window.
    const auto note = [&] { return qobject_cast<AlertController *>(m_window->topMostViewController()); };
    ASSERT_TRUE(waitUntil([&] { return note() != nullptr; })) << "no note where the mail went";
    // Re-activated so that Escape reaches the window once the dialog is gone.
    ASSERT_TRUE(KeyEvents::activate(m_window.get()));
    KeyEvents::press(m_window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return note() == nullptr; })) << "Escape did not close the note";
    settle();
    EXPECT_EQ(form->txtRequest()->toPlainText(), text("3499-TextTypeRequest"));
    // The prompt is drawn in grey 0x999999, unlike typed text.
    EXPECT_EQ(form->txtRequest()->palette().color(QPalette::Text), QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(form->txtCategory()->text(), text("3517-TextChooseCategory"));
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("SupportRequestsView-sent")).isEmpty());
}

// Giving up a failed send: a mail the server refused waits in the outbox
// with its photo, and the form empties as after any saved mail; a mail that
// never got there (the sender of the settings is no address) keeps the form.
TEST_F(SupportRequestScreenTest, AFailedSendGivenUpWaitsInTheOutboxOrKeepsTheForm)
{
    // A mail server that is not there: the send fails.
    AppConfig::shared().setOverride(MailSettings::kServer, QStringLiteral("smtp://127.0.0.1:1"));
    // The first pass is refused by the unreachable server, and the mail lands in the outbox. The
    // second pass adds a sender override, which stays set, and the mail never gets there.
    for (const bool reachesOutbox : { true, false }) {
        SCOPED_TRACE(reachesOutbox ? "refused by the server" : "no sender");
        if (!reachesOutbox)
            AppConfig::shared().setOverride(MailSettings::kFrom, QStringLiteral("not an address"));
        SupportRequestsVC *form = show();
        chooseCategory(form, 2);
        edit(form->txtRequest(), [&] { form->txtRequest()->setPlainText(QStringLiteral("Scores vanish")); });
        attachPhoto(form, pictureFile(QStringLiteral("photo.png"), 30, 30, Qt::red));
        // Button 0 answers the more-photos alert that follows each attachment.
        form->currentAlert()->tapButton(0);
        form->btnSend()->click();
        QPointer<MailComposeDialog> mail = form->mailComposer();
        ASSERT_NE(mail, nullptr);
        mail->send();
        // The send button is enabled again once the failure is reported, which is the sign the
        // attempt is over.
        ASSERT_TRUE(waitUntil([&] { return mail->sendButton()->isEnabled(); })) << "the failure never came";
        // Cancel gives up the failed send.
        mail->cancel();
        ASSERT_TRUE(waitUntil([&] { return !mail || !mail->isVisible(); }));
        settle();
        const QStringList saved = QDir(MailComposer::outboxPath()).entryList({ QStringLiteral("*.eml") });
        if (reachesOutbox) {
            ASSERT_EQ(saved.size(), 1);
            QFile file(QDir(MailComposer::outboxPath()).filePath(saved.first()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const ReadMail read = ReadMail::parse(file.readAll());
            EXPECT_TRUE(std::any_of(read.parts.begin(), read.parts.end(),
                [](const MailPart &part) { return part.fileName == QStringLiteral("IMG_1.jpg"); }));
            EXPECT_TRUE(form->model().photos().isEmpty());
            EXPECT_EQ(form->txtCategory()->text(), text("3517-TextChooseCategory"));
            // Removed so the outbox is empty again, because the second pass expects no file there.
            ASSERT_TRUE(QFile::remove(file.fileName()));
        } else {
            EXPECT_TRUE(saved.isEmpty());
            // The form keeps its photo, request and category because nothing was saved.
            EXPECT_EQ(form->model().photos().size(), 1);
            EXPECT_EQ(form->txtRequest()->toPlainText(), QStringLiteral("Scores vanish"));
            EXPECT_EQ(form->txtCategory()->text(), text("3546-TextSupportPickerItem7"));
        }
        // Any note still on top is closed so that the next pass starts with no alert.
        if (AlertController *note = qobject_cast<AlertController *>(m_window->topMostViewController()))
            note->tapButton(0, false);
        settle();
    }
}

// Both Cancel and Back of the preview dismiss it without attaching anything.
TEST_F(SupportRequestScreenTest, PreviewCancelAndBackAttachNothingAndNonPicturesAreRefused)
{
    SupportRequestsVC *form = show();
    const QString photo = pictureFile(QStringLiteral("photo.png"), 30, 30, Qt::red);
    ImagePreviewViewController *preview = pickPhoto(form, photo);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->chooseButton()->title(), text("3803-ButtonUse"));
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("ImagePreviewViewController")).isEmpty());
    preview->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return presented() == nullptr; }));

    preview = pickPhoto(form, photo);
    ASSERT_NE(preview, nullptr);
    preview->backButton()->click();
    ASSERT_TRUE(waitUntil([&] { return presented() == nullptr; }));
    settle();
    EXPECT_TRUE(form->model().photos().isEmpty());
    EXPECT_EQ(form->tblImageList()->count(), 0);

    // A file that is not a picture: a message, no preview.
    const QString notes = QDir(root()).filePath(QStringLiteral("notes.jpg"));
    // A text file with a .jpg name. The form refuses it with the unreadable-photo message instead
    // of a preview.
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("These are my notes, not a photo.");
    file.close();
    m_nextPhoto = notes;
    form->btnPhoto()->click();
    ASSERT_TRUE(waitUntil([&] { return form->currentAlert() != nullptr; }));
    // With no camera, index 0 is select photo.
    form->currentAlert()->tapButton(0);
    EXPECT_TRUE(waitUntil([&] {
        return form->currentAlert() && form->currentAlert()->message() == text("SupportTextPhotoUnreadable");
    }));
    closeAlert(form);
    EXPECT_TRUE(form->model().photos().isEmpty());

    // "Take photo" only where a device has a camera (this app takes none
    // yet: the entry answers so).
    DeviceFacts camera = DeviceInfo::current();
    // The device facts are replaced for the rest of the test. With a camera, capture is added at
    // index 0, and tapping it gives the camera alert.
    camera.hasCamera = true;
    DeviceInfo::setCurrent(camera);
    form->btnPhoto()->click();
    ASSERT_TRUE(waitUntil([&] { return form->currentAlert() != nullptr; }));
    EXPECT_EQ(form->currentAlert()->buttonTitles(),
        QStringList(
            { text("3501-ButtonCapturePhoto"), text("3502-ButtonSelectPhoto"), text("131-ButtonCANCEL") }));
    form->currentAlert()->tapButton(0);
    EXPECT_EQ(alertMessage(form), text("3505-TextCameraAlert"));
}

TEST_F(SupportRequestScreenTest, GalleryPagesThroughThePhotos)
{
    SupportRequestsVC *form = show();
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue };
    for (int i = 0; i < 3; ++i) {
        // Three 50 by 50 photos, red, green and blue, each followed by answering its follow-up
        // alert.
        attachPhoto(form, pictureFile(QStringLiteral("p%1.png").arg(i), 50, 50, colours[i]));
        form->currentAlert()->tapButton(0);
        ASSERT_TRUE(waitUntil([&] { return form->currentAlert() == nullptr; }));
    }
    // Opening at index 2, the last photo, shows 3/3 and disables next.
    form->showGallery(2);
    auto *gallery = dynamic_cast<GalleryVC *>(presented());
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->lblCount()->text(), QStringLiteral("3/3"));
    EXPECT_FALSE(gallery->btnNext()->isEnabled());
    EXPECT_TRUE(gallery->btnPrevious()->isEnabled());
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("GalleryView")).isEmpty());
    // The arrows are drawn in the bar's blue tint; the one that does nothing
    // is dimmed, so no pixel of it shows the full tint.
    {
        auto *toolbar = gallery->view()->findChild<Toolbar *>();
        ASSERT_NE(toolbar, nullptr);
        // The bar's rebuilds leave hidden buttons behind until the loop runs.
        QList<QToolButton *> arrows = toolbar->findChildren<QToolButton *>();
        arrows.removeIf([](const QToolButton *button) { return button->isHidden(); });
        ASSERT_EQ(arrows.size(), 2);
        const QImage bar = toolbar->grab().toImage();
        // A pixel counts as tint when each of its channels lies within 12 of 0, 122 and 255.
        const QColor tint(0, 122, 255);
        const auto showsTint = [&](const QToolButton *arrow) {
            // Only the part of the arrow that lies inside the grabbed image is scanned.
            const QRect area = arrow->geometry().intersected(bar.rect());
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor pixel = bar.pixelColor(x, y);
                    if (std::abs(pixel.red() - tint.red()) <= 12
                        && std::abs(pixel.green() - tint.green()) <= 12
                        && std::abs(pixel.blue() - tint.blue()) <= 12)
                        return true;
                }
            return false;
        };
        // The left arrow is previous. At the last photo, previous shows the tint and next is
        // dimmed.
        const bool previousFirst = arrows.at(0)->x() < arrows.at(1)->x();
        EXPECT_TRUE(showsTint(arrows.at(previousFirst ? 0 : 1)));
        EXPECT_FALSE(showsTint(arrows.at(previousFirst ? 1 : 0)));
    }
    // Next at the last photo leaves the count at 3/3.
    gallery->btnClicked(GalleryVC::kNextTag);
    EXPECT_EQ(gallery->lblCount()->text(), QStringLiteral("3/3"));
    gallery->btnClicked(GalleryVC::kPreviousTag);
    // Two steps back reach 1/3. A further previous at index 0 keeps the index at 0.
    gallery->btnClicked(GalleryVC::kPreviousTag);
    EXPECT_EQ(gallery->lblCount()->text(), QStringLiteral("1/3"));
    EXPECT_FALSE(gallery->btnPrevious()->isEnabled());
    EXPECT_TRUE(gallery->btnNext()->isEnabled());
    gallery->btnClicked(GalleryVC::kPreviousTag);
    EXPECT_EQ(gallery->index(), 0);
    // The page shows the first photo: red.
    const QImage page = gallery->page()->grab().toImage();
    // The centre pixel must be exactly red.
    EXPECT_EQ(page.pixelColor(page.width() / 2, page.height() / 2), QColor(Qt::red));
    // Back closes the gallery and keeps all three photos.
    gallery->btnClicked(GalleryVC::kBackTag);
    EXPECT_TRUE(waitUntil([&] { return presented() == nullptr; }));
    EXPECT_EQ(form->model().photos().size(), 3);
}

// The photo prompt keeps the room other buttons keep beside their titles: its
// drawn text touches neither edge of its button ("Añadir fotos (hasta
// tres)" stood flush against the left one).
TEST_F(SupportRequestScreenTest, ThePhotoPromptKeepsItsRoomFromTheButtonsEdges)
{
    for (const QString language : { "en", "de", "es" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        SupportRequestsVC *form = show();
        Button *button = form->btnPhoto();
        ASSERT_TRUE(button->isVisible());
        // Converted to RGB32 so that the colour comparisons ignore alpha.
        const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(drawn.isNull());
        // The text's pixels: those that differ clearly from the button's
        // face, taken at its middle left and right.
        const QColor face = drawn.pixelColor(drawn.width() / 2, 1);
        int left = drawn.width(), right = -1;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // A pixel counts as text when its channel differences sum to more than 60. For
                // example, a white face against (200, 200, 230) gives 55 + 55 + 25 = 135. Left and
                // right end up as the outermost text columns.
                if (std::abs(c.red() - face.red()) + std::abs(c.green() - face.green())
                        + std::abs(c.blue() - face.blue())
                    > 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_GE(right, 0) << "no prompt drawn";
        // The 6-pixel margin is scaled by the pixel ratio, since grab works in device pixels. At
        // ratio 2, the text must start at column 12 or later.
        const qreal ratio = button->devicePixelRatioF();
        EXPECT_GE(left, int(6 * ratio)) << "the prompt touches the left edge";
        EXPECT_LE(right, drawn.width() - 1 - int(6 * ratio)) << "the prompt touches the right edge";
        ScreenShot::save(m_window.get(), QStringLiteral("SupportRequestsView-photoPrompt_") + language);
    }
    // Set back to English so that later tests start in it.
    Localization::shared().setLanguage(QStringLiteral("en"));
}

TEST_F(SupportRequestScreenTest, GermanForm)
{
    Localization::shared().setLanguage(QStringLiteral("de"));
    SupportRequestsVC *form = show();
    // The German text is compared literally, not through text().
    EXPECT_EQ(form->txtCategory()->text(), QStringLiteral("Kategorie wählen"));
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("SupportRequestsView-de")).isEmpty());
    chooseCategory(form, 1);
    EXPECT_TRUE(form->isClubNameEnabled());
    form->btnPhoto()->click();
    ASSERT_TRUE(waitUntil([&] { return form->currentAlert() != nullptr; }));
    EXPECT_FALSE(
        ScreenShot::save(m_window.get(), QStringLiteral("SupportRequestsView-photoSheet-de")).isEmpty());
    // Cancel is found by its index, not assumed to be at a fixed position.
    form->currentAlert()->tapButton(form->currentAlert()->cancelButtonIndex());
    ASSERT_TRUE(waitUntil([&] { return form->currentAlert() == nullptr; }));
    attachPhoto(form, pictureFile(QStringLiteral("foto.png"), 80, 60, Qt::darkGreen));
    form->currentAlert()->tapButton(0);
    ASSERT_TRUE(waitUntil([&] { return form->currentAlert() == nullptr; }));
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("SupportRequestsView-photos-de")).isEmpty());
    form->showGallery(0);
    auto *gallery = dynamic_cast<GalleryVC *>(presented());
    ASSERT_NE(gallery, nullptr);
    // With a single photo the count reads 1/1 and both arrows are disabled.
    EXPECT_EQ(gallery->lblCount()->text(), QStringLiteral("1/1"));
    EXPECT_FALSE(gallery->btnNext()->isEnabled());
    EXPECT_FALSE(gallery->btnPrevious()->isEnabled());
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("GalleryView-de")).isEmpty());
}

// Opened by the directory's report buttons, the form comes over the screen
// in a navigation of its own, with the back item ("253-ButtonBack") at the
// left; Back closes it. As the support tab's root it has no back item.
TEST_F(SupportRequestScreenTest, TheFormOpenedFromTheDirectoryClosesWithBack)
{
    // Registers the module screens so that the directory can present the form.
    // ModuleScreens::reset at the end undoes this.
    AppModules::registerScreens();
    EXPECT_TRUE(show()->navigationItem()->leftBarButtonItems().isEmpty());
    for (const char *language : { "en", "de" }) {
        Localization::shared().setLanguage(QLatin1String(language));
        // A plain controller stands in as the directory's screen to present from.
        auto *directory = new ViewController;
        m_window->setRootViewController(new NavigationController(directory));
        settle();
        DirectoryScreens::presentMissingReport(directory);
        settle();
        auto *navigation = qobject_cast<NavigationController *>(presented());
        ASSERT_NE(navigation, nullptr) << language;
        auto *form = dynamic_cast<SupportRequestsVC *>(navigation->topViewController());
        ASSERT_NE(form, nullptr) << language;
        EXPECT_TRUE(form->isFromMissingReports());
        EXPECT_EQ(form->title(), text("3497-SupportModule"));

        const QList<BarButtonItem *> left = form->navigationItem()->leftBarButtonItems();
        // A fixed space comes first, then the back button as a view item.
        ASSERT_EQ(left.size(), 2) << language;
        EXPECT_EQ(left[0]->kind(), BarButtonItem::Kind::FixedSpace);
        auto *back = qobject_cast<Button *>(left[1]->view());
        ASSERT_NE(back, nullptr) << language;
        EXPECT_EQ(back->title(), text("253-ButtonBack"));
        EXPECT_TRUE(back->isVisible()) << "shown in the navigation bar";
        EXPECT_FALSE(
            ScreenShot::save(m_window.get(), QStringLiteral("SupportRequestsView-fromDirectory_") + language)
                .isEmpty());

        // Back dismisses the whole presented navigation, so nothing is presented afterwards.
        back->click();
        settle();
        EXPECT_EQ(presented(), nullptr) << language;
    }
    ModuleScreens::reset();
}

} // namespace
