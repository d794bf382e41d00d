/*
 * Drives the support request form and keeps its widgets in step with a SupportRequestModel.
 * loadView builds one column: a read-only category field inside a button, the club name, the
 * request text, a photo button, the photo list and Send. The category is picked from a list panel
 * raised over the bottom of the view, and the club field is shown only when the model allows it
 * for that category. The two text fields hold grey prompts until edited, which an event filter
 * tracks. Photos are chosen, decoded on a worker, confirmed in a preview and added to the model;
 * Send checks the model and opens a mail dialog.
 */
#include "SupportRequestsVC.h"

#include "AccountDefaults.h"
#include "AccountSettings.h"
#include "AccountText.h"
#include "AlertController.h"
#include "BackgroundView.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "DeviceInfo.h"
#include "DeviceInformation.h"
#include "Executor.h"
#include "Fonts.h"
#include "GalleryVC.h"
#include "Label.h"
#include "MailComposeDialog.h"
#include "MailComposer.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SupportPhoto.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Only warnings and worse are logged by default; the one message here is for a picture that could
// not be decoded.
Q_LOGGING_CATEGORY(lcSupport, "pinlore.account.support", QtWarningMsg)

const QColor kPromptColor(0x99, 0x99, 0x99);
// White at alpha 230 of 255, the same value as the rgba in the list style sheets below.
const QColor kFieldBackground(255, 255, 255, 230);
// The club field is fixed 10 below this, at 45.
constexpr int kClubRowHeight = 55;
// Each photo row is this high and the list is sized to its rows, so three photos make it 132 high.
constexpr int kPhotoRowHeight = 44;
// The room a button keeps between its edge and its title (its title's
// inset and the padding beyond it).
constexpr int kLabelInset = 8;
// The panel is 230 high; its top bar takes 44, which leaves 186 for rows of 30.
constexpr int kPickerHeight = 230;
constexpr int kPickerToolbarHeight = 44;
constexpr int kPickerRowHeight = 30;

// One chooser, kept in a function-local static and shared by every screen. By default it opens a
// file dialog in the pictures folder, or the home folder when that is missing, filtered to common
// image types; a cancelled dialog gives an empty path.
SupportRequestsVC::PhotoChooser &photoChooser()
{
    static SupportRequestsVC::PhotoChooser chooser = [](QWidget *parent) {
        QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QDir(pictures).exists())
            pictures = QDir::homePath();
        return QFileDialog::getOpenFileName(parent,
            AccountText::text(QStringLiteral("3502-ButtonSelectPhoto")), pictures,
            AccountText::text(QStringLiteral("PictureFiles"))
                + QStringLiteral(" (*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif *.tiff)"));
    };
    return chooser;
}

// A read-only field inside a button: the whole row answers a tap. A field
// keeps its own text margins; a label gets the room a button keeps beside
// its title (else its text stands flush against the button's edge).
Button *wrapInButton(QWidget *content, QWidget *parent, int inset = 0)
{
    auto *button = new Button(parent);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(inset, 0, inset, 0);
    row->addWidget(content);
    // Clicks pass through the content to the button, and the content never takes focus, so a press
    // anywhere on the row is the button's.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Base and Window are both set: the edit widgets paint their text area with Base, and the
// auto-filled background uses Window.
void styleFormField(QWidget *field)
{
    field->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    field->setAutoFillBackground(true);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, kFieldBackground);
    palette.setColor(QPalette::Window, kFieldBackground);
    field->setPalette(palette);
}

} // namespace

SupportRequestsVC::SupportRequestsVC(QObject *parent)
    : AccountViewController(parent)
{ }

SupportRequestsVC::~SupportRequestsVC()
{
    // The fields outlive this screen's own part (its base deletes the view):
    // the focus they lose on the way must not reach a half-destroyed screen.
    if (isViewLoaded()) {
        for (QWidget *field : view()->findChildren<QWidget *>())
            field->removeEventFilter(this);
    }
}

void SupportRequestsVC::setPhotoChooser(PhotoChooser chooser)
{
    // An empty function is swapped for one that always returns an empty path, which
    // choosePhotoFromLibrary treats as a cancel; calling an empty std::function would throw
    // instead.
    photoChooser() = chooser ? std::move(chooser) : PhotoChooser([](QWidget *) { return QString(); });
}

void SupportRequestsVC::loadView()
{
    auto *view = new BackgroundView(QStringLiteral("QW_DefaultBackground_blur"));
    // Created without a parent: wrapInButton's layout puts it inside the button.
    m_txtCategory = new QLineEdit;
    m_txtCategory->setReadOnly(true);
    Button *btnCategory = wrapInButton(m_txtCategory, view);
    m_txtClubName = new QLineEdit(view);
    m_txtClubName->setFixedHeight(kClubRowHeight - 10);
    m_txtRequest = new QPlainTextEdit(view);
    m_txtRequest->setFixedHeight(130);
    m_txtPhoto = new Label;
    m_btnPhoto = wrapInButton(m_txtPhoto, view, kLabelInset);
    m_btnPhoto->setMinimumHeight(44);
    m_tblImageList = new QListWidget(view);
    m_tblImageList->setIconSize(QSize(40, 40));
    m_tblImageList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Starts collapsed; reloadImageList sizes it to its rows.
    m_tblImageList->setFixedHeight(0);
    m_btnSend = new Button(view);
    m_btnSend->setMinimumHeight(44);

    // The widgets appear top to bottom in this order, and the stretch keeps them at the top.
    QVBoxLayout *column = view->column();
    for (QWidget *widget : std::initializer_list<QWidget *> {
             btnCategory, m_txtClubName, m_txtRequest, m_btnPhoto, m_tblImageList, m_btnSend })
        column->addWidget(widget);
    column->addStretch();

    QObject::connect(btnCategory, &Button::clicked, this, [this] { btnCategoeyClicked(); });
    QObject::connect(m_btnPhoto, &Button::clicked, this, [this] { btnPhotoClicked(); });
    QObject::connect(m_btnSend, &Button::clicked, this, [this] { btnSendClicked(); });
    // Return only drops focus, which passes through eventFilter's FocusOut branch and so puts the
    // prompt back if the field was left empty.
    QObject::connect(m_txtClubName, &QLineEdit::returnPressed, m_txtClubName, &QWidget::clearFocus);
    // A tap on a photo row opens the gallery at that row.
    QObject::connect(m_tblImageList, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { showGallery(m_tblImageList->row(item)); });
    m_txtClubName->installEventFilter(this);
    m_txtRequest->installEventFilter(this);
    // The view may go before this screen (with its window): once one field
    // is gone, the other's last focus change must not reach for it.
    for (QWidget *field : std::initializer_list<QWidget *> { m_txtClubName, m_txtRequest })
        QObject::connect(field, &QObject::destroyed, this, [this] { m_fieldsGone = true; });
    setView(view);
}

void SupportRequestsVC::viewDidLoad()
{
    // setInitialText ends in resetFields, so every field starts on its prompt.
    setInitialText();
    if (m_isFromMissingReports) {
        // Only a screen opened from missing reports gets a back button, and that button closes it.
        Button *back = backArrowButton(text(QStringLiteral("253-ButtonBack")), 95);
        QObject::connect(back, &Button::clicked, this, [this] { close(); });
        navigationItem()->setLeftBarButtonItems(
            { BarButtonItem::fixedSpace(8, this), BarButtonItem::customView(back, this) });
        setStatusBar(false, true);
    }
}

void SupportRequestsVC::viewWillAppear(bool)
{
    setStatusBar(false, true);
}

void SupportRequestsVC::viewDidAppear(bool)
{
    // Club visibility follows whatever the category field shows at the moment the screen appears.
    setControllsLayout();
}

void SupportRequestsVC::setInitialText()
{
    for (QWidget *field : std::initializer_list<QWidget *> { m_txtCategory, m_txtClubName, m_txtRequest })
        styleFormField(field);
    m_txtPhoto->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_txtPhoto->setNumberOfLines(0);
    m_txtPhoto->setMinimumScaleFactor(0.5);
    m_txtPhoto->setTextColor(kPromptColor);
    // Inside a button the label takes the button's text colour otherwise.
    m_txtPhoto->setStyleSheet(QStringLiteral("color: #999999"));
    m_txtPhoto->setText(SupportRequestModel::photoPrompt());
    for (Button *button : { m_btnPhoto, m_btnSend })
        button->setBackgroundColor(kFieldBackground);
    m_btnSend->setTitle(text(QStringLiteral("1300-ButtonSend")));
    m_btnSend->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 17));
    for (Button::State state : { Button::Normal, Button::Highlighted })
        m_btnSend->setTitleColor(kBlue, state);
    m_tblImageList->setStyleSheet(QStringLiteral("QListWidget { background: rgba(255, 255, 255, 230); }"));
    // Fills the fields with their prompts and shows or hides the club field to match.
    resetFields();
}

// Only the Text role changes: grey while a prompt shows, black for real input.
void SupportRequestsVC::setFieldColor(QWidget *field, const QColor &color)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, color);
    field->setPalette(palette);
}

// The model judges the category text as it stands, whether that is the prompt or a chosen name.
// This runs after every pick, edit end and reset.
void SupportRequestsVC::setControllsLayout()
{
    m_model.setCategory(m_txtCategory->text());
    m_isClubNameEnabled = m_model.isClubNameEnabled();
    m_txtClubName->setVisible(m_isClubNameEnabled);
}

void SupportRequestsVC::btnCategoeyClicked()
{
    // Losing focus runs endEditing, so an empty request gets its prompt back before the picker
    // opens.
    m_txtRequest->clearFocus();
    showCategoryPkr();
}

void SupportRequestsVC::showCategoryPkr()
{
    if (m_txtClubName->hasFocus())
        m_txtClubName->clearFocus();
    else
        m_txtRequest->clearFocus();
    // Only one panel at a time: a second tap leaves the open one as it is.
    if (m_pickerPanel)
        return;
    QWidget *host = view();
    m_pickerPanel = new QWidget(host);
    m_pickerPanel->setProperty("tag", 1000);
    auto *column = new QVBoxLayout(m_pickerPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(m_pickerPanel);
    bar->setFixedHeight(kPickerToolbarHeight);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor(255, 255, 255, 178));
    bar->setPalette(barPalette);
    auto *barRow = new QHBoxLayout(bar);
    barRow->addStretch();
    auto *ok = new Button(bar);
    ok->setTitle(text(QStringLiteral("307-ButtonOK")));
    for (Button::State state : { Button::Normal, Button::Highlighted })
        ok->setTitleColor(kBlue, state);
    ok->setFixedSize(60, 30);
    barRow->addWidget(ok);
    QObject::connect(ok, &Button::clicked, this, [this] { btnDoneClick(); });
    m_pkrCategory = new QListWidget(m_pickerPanel);
    m_pkrCategory->setStyleSheet(QStringLiteral("QListWidget { background: rgba(255, 255, 255, 230); }"));
    QFont font = Fonts::boldSystem(17);
    for (const QString &category : SupportRequestModel::categories()) {
        auto *item = new QListWidgetItem(category, m_pkrCategory);
        item->setFont(font);
        item->setSizeHint(QSize(280, kPickerRowHeight));
    }
    column->addWidget(bar);
    column->addWidget(m_pkrCategory);
    // Text that is not among the categories gives -1 from indexOf, which is clamped to the first
    // row.
    const int row = std::max(0, int(SupportRequestModel::categories().indexOf(m_txtCategory->text())));
    markPickerRow(row);
    // Ignores -1, the row reported for an empty list. markPickerRow blocks signals, so its own
    // setCurrentRow does not call back here.
    QObject::connect(m_pkrCategory, &QListWidget::currentRowChanged, this, [this](int current) {
        if (current >= 0)
            markPickerRow(current);
    });
    // Pinned to the bottom at the host's size now; a host 600 high puts the panel's top at 370.
    m_pickerPanel->setGeometry(0, host->height() - kPickerHeight, host->width(), kPickerHeight);
    m_pickerPanel->show();
    m_pickerPanel->raise();
}

// Every row's text is rebuilt from the model's list: a check mark before the chosen row, three
// spaces before the others so the names line up. Because of the rebuild, marks never pile up on
// one row.
void SupportRequestsVC::markPickerRow(int row)
{
    const QStringList categories = SupportRequestModel::categories();
    const QSignalBlocker blocker(m_pkrCategory);
    for (int i = 0; i < m_pkrCategory->count(); ++i)
        m_pkrCategory->item(i)->setText(
            (i == row ? QStringLiteral("\u2713%1") : QStringLiteral("   %1")).arg(categories.value(i)));
    m_pkrCategory->setCurrentRow(row);
}

void SupportRequestsVC::btnDoneClick()
{
    if (!m_pkrCategory)
        return;
    // No current row (-1) falls back to the first category.
    const int row = std::max(0, m_pkrCategory->currentRow());
    m_txtCategory->setText(SupportRequestModel::categories().value(row));
    setFieldColor(m_txtCategory, Qt::black);
    hideCategoryPkr();
}

// Club visibility is updated even when no panel is open, since beginEditing and addPhoto's callers
// also come here.
void SupportRequestsVC::hideCategoryPkr()
{
    setControllsLayout();
    if (!m_pickerPanel)
        return;
    m_pickerPanel->hide();
    // The panel is deleted later because this can run from its own OK button's click. Both
    // pointers are cleared at once, so btnDoneClick returns early and showCategoryPkr builds a new
    // panel.
    m_pickerPanel->deleteLater();
    m_pickerPanel = nullptr;
    m_pkrCategory = nullptr;
}

bool SupportRequestsVC::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QWidget *>(watched);
    // Only the two text fields are handled, and none of their events once either field is
    // destroyed.
    if (field && !m_fieldsGone && (field == m_txtClubName || field == m_txtRequest)) {
        if (event->type() == QEvent::FocusIn) {
            // The keys handed back when a note or a dialog goes are no start
            // of editing: the prompt stays until the user types.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                beginEditing(field);
        } else if (event->type() == QEvent::KeyPress && showsItsPrompt(field)) {
            beginEditing(field);
        } else if (event->type() == QEvent::FocusOut) {
            endEditing(field);
        }
    }
    // The event is always passed on; nothing is swallowed here.
    return AccountViewController::eventFilter(watched, event);
}

bool SupportRequestsVC::showsItsPrompt(QWidget *field) const
{
    // Goes by text alone, so typing exactly the prompt counts as showing it.
    return (field == m_txtClubName && m_txtClubName->text() == SupportRequestModel::clubNamePrompt())
        || (field == m_txtRequest && m_txtRequest->toPlainText() == SupportRequestModel::requestPrompt());
}

void SupportRequestsVC::beginEditing(QWidget *field)
{
    // Any open category picker closes as editing starts.
    hideCategoryPkr();
    if (field == m_txtClubName && m_txtClubName->text() == SupportRequestModel::clubNamePrompt())
        m_txtClubName->clear();
    if (field == m_txtRequest && m_txtRequest->toPlainText() == SupportRequestModel::requestPrompt())
        m_txtRequest->clear();
    setFieldColor(field, Qt::black);
}

void SupportRequestsVC::endEditing(QWidget *field)
{
    // Any field other than the club name is treated as the request text.
    if (field == m_txtClubName) {
        const QString prompt = SupportRequestModel::clubNamePrompt();
        // The model decides what to keep after editing. The field is rewritten only when that
        // differs, and it turns grey when the result is the prompt.
        const QString text = SupportRequestModel::afterEditing(m_txtClubName->text(), prompt);
        if (text != m_txtClubName->text())
            m_txtClubName->setText(text);
        setFieldColor(field, text == prompt ? kPromptColor : QColor(Qt::black));
    } else {
        const QString prompt = SupportRequestModel::requestPrompt();
        const QString text = SupportRequestModel::afterEditing(m_txtRequest->toPlainText(), prompt);
        if (text != m_txtRequest->toPlainText())
            m_txtRequest->setPlainText(text);
        setFieldColor(field, text == prompt ? kPromptColor : QColor(Qt::black));
    }
    setControllsLayout();
}

void SupportRequestsVC::btnPhotoClicked()
{
    // The limit is checked before the sheet opens, so a full list never offers a source.
    if (!m_model.canAddPhoto()) {
        showOkAlertWithMessage(text(QStringLiteral("3581-TextMaxImageAlert")));
        return;
    }
    m_txtRequest->clearFocus();
    hideCategoryPkr();
    auto *sheet = new AlertController(QString(), QString(), AlertController::Style::ActionSheet);
    sheet->setObjectName(QStringLiteral("photoSheet"));
    QPointer<SupportRequestsVC> self(this);
    // Taking a photo is offered only where there is a camera to take it
    // with; the entry would only ever answer that there is none.
    if (DeviceInfo::current().hasCamera) {
        sheet->addAction(
            text(QStringLiteral("3501-ButtonCapturePhoto")), AlertAction::Style::Default, [self] {
                // The app has no camera capture of its own yet.
                if (self)
                    self->showOkAlertWithMessage(text(QStringLiteral("3505-TextCameraAlert")));
            });
    }
    sheet->addAction(text(QStringLiteral("3502-ButtonSelectPhoto")), AlertAction::Style::Default, [self] {
        // The file dialog opens on a later turn of the main queue, after the sheet's action has
        // returned.
        MainQueue::async([self] {
            if (self)
                self->choosePhotoFromLibrary();
        });
    });
    sheet->addAction(text(QStringLiteral("131-ButtonCANCEL")), AlertAction::Style::Cancel);
    present(sheet);
}

void SupportRequestsVC::choosePhotoFromLibrary()
{
    const QString path = photoChooser()(view());
    // A cancelled choice shows no loading view.
    if (path.isEmpty())
        return;
    showLoadingView();
    QPointer<SupportRequestsVC> self(this);
    // Decoding a large picture takes a moment: off the main thread.
    Executor::shared().run(
        [self, path](const StopToken &) {
            SupportPhoto::Result photo = SupportPhoto::load(path);
            MainQueue::async([self, path, photo] {
                if (!self)
                    return;
                self->hideLoadingView();
                // A null image is a failure: the model's error text is logged with the path, and
                // the user sees an alert.
                if (photo.image.isNull()) {
                    qCWarning(lcSupport).noquote()
                        << "Could not attach picture" << path << ":" << photo.error;
                    self->showOkAlertWithMessage(text(QStringLiteral("SupportTextPhotoUnreadable")));
                    return;
                }
                auto *preview = new ImagePreviewViewController;
                preview->setGalleryImage(photo.image);
                preview->setDelegate(self.data(), self.data());
                self->rootScreen()->presentViewController(preview, true);
            });
        },
        m_work.token());
}

void SupportRequestsVC::didPressOnChooseButtonWithSelectedImage(const QImage &image)
{
    // The preview closes itself next; the photo's alerts follow once it has gone.
    addPhotoWhenUncovered(this, image);
}

// Static and holding a QPointer, so it can reschedule itself. While the root screen still presents
// something (the closing preview), it checks again after 0.05; if the preview needs two checks to
// go, the photo is added on the third.
void SupportRequestsVC::addPhotoWhenUncovered(QPointer<SupportRequestsVC> self, const QImage &image)
{
    MainQueue::async([self, image] {
        if (!self)
            return;
        if (self->rootScreen()->presentedViewController())
            MainQueue::after(0.05, [self, image] { addPhotoWhenUncovered(self, image); });
        else
            self->addPhoto(image);
    });
}

void SupportRequestsVC::addPhoto(const QImage &photo)
{
    // A photo the model refuses changes nothing.
    if (!m_model.addPhoto(photo))
        return;
    // When this photo reached the limit, a thank-you alert follows; otherwise the user is offered
    // more after a delay. The list is rebuilt either way.
    if (!m_model.canAddPhoto()) {
        auto *alert = new AlertController(
            text(QStringLiteral("3642-TextThankYou")), text(QStringLiteral("3581-TextMaxImageAlert")));
        alert->addAction(text(QStringLiteral("275-OK")), AlertAction::Style::Default);
        present(alert);
    } else {
        showAlertForAddMoreOption();
    }
    reloadImageList();
}

void SupportRequestsVC::showAlertForAddMoreOption()
{
    QPointer<SupportRequestsVC> self(this);
    MainQueue::after(0.5, [self] {
        if (!self)
            return;
        auto *alert = new AlertController(
            text(QStringLiteral("3650-TextWeitereFotos")), text(QStringLiteral("3580-TextAddMorePicture")));
        alert->addAction(text(QStringLiteral("131-ButtonCANCEL")), AlertAction::Style::Cancel);
        // Add goes back through btnPhotoClicked, which checks the limit again.
        alert->addAction(text(QStringLiteral("3579-TextAdd")), AlertAction::Style::Default, [self] {
            if (self)
                self->btnPhotoClicked();
        });
        self->present(alert);
    });
}

// All rows are rebuilt from the model, with thumbnails fitted into 80 by 80 keeping their shape.
// The list's height is matched to its rows, and with the scrollbar off it never scrolls: two
// photos make 88.
void SupportRequestsVC::reloadImageList()
{
    m_tblImageList->clear();
    const QList<QImage> &photos = m_model.photos();
    for (int i = 0; i < photos.size(); ++i) {
        auto *item
            = new QListWidgetItem(QIcon(QPixmap::fromImage(photos.at(i).scaled(80, 80, Qt::KeepAspectRatio))),
                SupportRequestModel::photoName(int(i)), m_tblImageList);
        item->setSizeHint(QSize(0, kPhotoRowHeight));
    }
    m_tblImageList->setFixedHeight(kPhotoRowHeight * int(photos.size()));
}

void SupportRequestsVC::showGallery(int row)
{
    // Rows outside the model's photos are ignored.
    if (row < 0 || row >= m_model.photos().size())
        return;
    auto *gallery = new GalleryVC;
    gallery->setImagesArray(m_model.photos());
    gallery->setIndex(row);
    rootScreen()->presentViewController(gallery, false);
}

void SupportRequestsVC::btnSendClicked()
{
    // The fields are copied as they stand, prompts included, and the model's check reports one
    // problem whose message key the model also gives.
    m_model.setCategory(m_txtCategory->text());
    m_model.setClubName(m_txtClubName->text());
    m_model.setRequest(m_txtRequest->toPlainText());
    const SupportRequestModel::Problem problem = m_model.check();
    if (problem != SupportRequestModel::Problem::None) {
        showOkAlertWithMessage(text(SupportRequestModel::messageKey(problem)));
        return;
    }
    if (!MailComposer::canSendMail()) {
        showOkAlertWithMessage(text(QStringLiteral("3684-TextMailSetupError")));
        return;
    }
    // The mail goes to the configured support address, with the device information for the stored
    // user id.
    const MailMessage message = m_model.mail(AppConfig::shared().value(AccountSettings::kSupportAddress),
        DeviceInformation::deviceInformationHTML(AccountDefaults::userId()));
    auto *dialog = new MailComposeDialog(message, view());
    // The dialog deletes itself on close, and m_mail, a QPointer, then reads null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SupportRequestsVC> self(this);
    dialog->setResultHandler([self](MailComposer::Result result, const QString &) {
        if (self)
            self->mailFinished(int(result));
    });
    m_mail = dialog;
    dialog->open();
}

void SupportRequestsVC::mailFinished(int result)
{
    // Every result except Failed clears the form and the photos. The list is rebuilt either way,
    // so after a clear it collapses to no rows.
    if (MailComposer::Result(result) != MailComposer::Result::Failed) {
        resetFields();
        cleanImageListSource();
    }
    reloadImageList();
}

void SupportRequestsVC::resetFields()
{
    m_txtCategory->setText(SupportRequestModel::categoryPrompt());
    m_txtClubName->setText(SupportRequestModel::clubNamePrompt());
    m_txtRequest->setPlainText(SupportRequestModel::requestPrompt());
    setFieldColor(m_txtCategory, kPromptColor);
    setFieldColor(m_txtRequest, kPromptColor);
    // The club field's prompt is light grey, not the prompt colour of the other two.
    setFieldColor(m_txtClubName, Qt::lightGray);
    setControllsLayout();
}

void SupportRequestsVC::cleanImageListSource()
{
    m_model.clearPhotos();
    // Only the model and the height are cleared; the rows stay until reloadImageList, which
    // mailFinished calls next.
    m_tblImageList->setFixedHeight(0);
}

void SupportRequestsVC::close()
{
    // Inside a navigation controller the whole stack is dismissed; otherwise only this screen.
    if (NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
    else
        dismissViewController(true);
}
