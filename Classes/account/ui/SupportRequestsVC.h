#pragma once

#include "AccountViewController.h"
#include "ImagePreviewViewController.h"
#include "MailComposeDialog.h"
#include "StopToken.h"
#include "SupportRequestModel.h"

#include <QPointer>

#include <functional>

class Button;
class Label;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The support request form: a category, for two of them the club and
// place, a request text and up to three photos; Send checks the fields and
// fills the mail composer. Photos come from the picture files the user
// chooses (there is no camera on this platform). Main thread only.
class SupportRequestsVC : public AccountViewController, public ImagePreviewViewControllerDelegate
{
public:
    // Asks the user for a picture file; the empty text when none was chosen.
    using PhotoChooser = std::function<QString(QWidget *parent)>;

    explicit SupportRequestsVC(QObject *parent = nullptr);
    ~SupportRequestsVC() override;

    void setIsFromMissingReports(bool value) { m_isFromMissingReports = value; }
    bool isFromMissingReports() const { return m_isFromMissingReports; }

    // The file dialog by default (in the pictures folder); tests choose files.
    static void setPhotoChooser(PhotoChooser chooser);

    // The controls' actions.
    void btnCategoeyClicked();
    void btnDoneClick();
    void btnPhotoClicked();
    void btnSendClicked();
    void close();

    void didPressOnChooseButtonWithSelectedImage(const QImage &image) override;

    const SupportRequestModel &model() const { return m_model; }
    QLineEdit *txtCategory() const { return m_txtCategory; }
    QLineEdit *txtClubName() const { return m_txtClubName; }
    QPlainTextEdit *txtRequest() const { return m_txtRequest; }
    Button *btnPhoto() const { return m_btnPhoto; }
    Button *btnSend() const { return m_btnSend; }
    QListWidget *tblImageList() const { return m_tblImageList; }
    QListWidget *pkrCategory() const { return m_pkrCategory; }
    bool isClubNameEnabled() const { return m_isClubNameEnabled; }
    MailComposeDialog *mailComposer() const { return m_mail; }
    // Opens the gallery at a row of the photo list.
    void showGallery(int row);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setInitialText();
    void setControllsLayout();
    void showCategoryPkr();
    void hideCategoryPkr();
    void markPickerRow(int row);
    bool showsItsPrompt(QWidget *field) const;
    void beginEditing(QWidget *field);
    void endEditing(QWidget *field);
    void choosePhotoFromLibrary();
    void addPhoto(const QImage &photo);
    static void addPhotoWhenUncovered(QPointer<SupportRequestsVC> self, const QImage &image);
    void showAlertForAddMoreOption();
    void mailFinished(int result);
    void resetFields();
    void cleanImageListSource();
    void reloadImageList();
    static void setFieldColor(QWidget *field, const QColor &color);

    SupportRequestModel m_model;
    bool m_isFromMissingReports = false;
    bool m_isClubNameEnabled = false;
    StopSource m_work;
    QLineEdit *m_txtCategory = nullptr;
    QLineEdit *m_txtClubName = nullptr;
    QPlainTextEdit *m_txtRequest = nullptr;
    bool m_fieldsGone = false;
    Label *m_txtPhoto = nullptr;
    Button *m_btnPhoto = nullptr;
    QListWidget *m_tblImageList = nullptr;
    Button *m_btnSend = nullptr;
    QWidget *m_pickerPanel = nullptr;
    QListWidget *m_pkrCategory = nullptr;
    QPointer<MailComposeDialog> m_mail;
};
