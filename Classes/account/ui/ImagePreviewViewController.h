#pragma once

#include "AccountViewController.h"

#include <QImage>
#include <QPointer>

class Button;
class ImageView;
class Toolbar;

// Told when the user chooses to use the previewed photo.
class ImagePreviewViewControllerDelegate
{
public:
    virtual ~ImagePreviewViewControllerDelegate() = default;
    virtual void didPressOnChooseButtonWithSelectedImage(const QImage &image) = 0;
};

// Shows one photo picked from the pictures before it is attached: "Use"
// hands it to the delegate and closes; "Cancel" and the back item close
// without telling anyone. Main thread only.
class ImagePreviewViewController : public AccountViewController
{
public:
    explicit ImagePreviewViewController(QObject *parent = nullptr);

    void setGalleryImage(const QImage &image) { m_galleryImage = image; }
    QImage galleryImage() const { return m_galleryImage; }
    // Not owned; `lifetime` is the object whose end clears the link.
    void setDelegate(ImagePreviewViewControllerDelegate *delegate, QObject *lifetime);

    void onBackButtonPressed();
    void onCancelButtonPressed();
    void onChooseButtonPressed();

    Button *cancelButton() const { return m_cancelButton; }
    Button *chooseButton() const { return m_chooseButton; }
    Button *backButton() const { return m_backButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QImage m_galleryImage;
    ImagePreviewViewControllerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateLifetime;
    Toolbar *m_imagePreviewToolbar = nullptr;
    ImageView *m_imageView = nullptr;
    Button *m_cancelButton = nullptr;
    Button *m_chooseButton = nullptr;
    Button *m_backButton = nullptr;
};
