/*
 * Shows one chosen image on black, fitted between a top toolbar with a back item and a bottom bar
 * with Cancel and Use. loadView builds the views and viewDidLoad fills them, so setGalleryImage
 * must come before the view loads for the picture to appear. Back and Cancel only dismiss. Use
 * hands the image to the delegate once and then dismisses.
 */
#include "ImagePreviewViewController.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Fonts.h"
#include "ImageView.h"
#include "Toolbar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QColor kBarColor(30, 54, 81);
}

ImagePreviewViewController::ImagePreviewViewController(QObject *parent)
    : AccountViewController(parent)
{ }

void ImagePreviewViewController::setDelegate(ImagePreviewViewControllerDelegate *delegate, QObject *lifetime)
{
    m_delegate = delegate;
    // The lifetime object is held by QPointer; once it is destroyed, onChooseButtonPressed no
    // longer uses the raw delegate pointer.
    m_delegateLifetime = lifetime;
}

void ImagePreviewViewController::loadView()
{
    auto *view = new QWidget;
    // Auto-fill with a black window colour paints the space the fitted picture leaves empty.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_imagePreviewToolbar = new Toolbar(view);
    m_imageView = new ImageView(view);
    m_imageView->setContentMode(ImageView::ContentMode::AspectFit);
    auto *buttons = new QWidget(view);
    buttons->setAutoFillBackground(true);
    QPalette barPalette = buttons->palette();
    barPalette.setColor(QPalette::Window, kBarColor);
    buttons->setPalette(barPalette);
    auto *row = new QHBoxLayout(buttons);
    m_cancelButton = new Button(buttons);
    m_chooseButton = new Button(buttons);
    row->addWidget(m_cancelButton);
    // The stretch pushes Cancel to the left edge and Use to the right.
    row->addStretch();
    row->addWidget(m_chooseButton);
    column->addWidget(m_imagePreviewToolbar);
    column->addWidget(m_imageView, 1);
    column->addWidget(buttons);
    setView(view);
}

void ImagePreviewViewController::viewDidLoad()
{
    m_backButton = backArrowButton(text(QStringLiteral("253-ButtonBack")), 95);
    QObject::connect(m_backButton, &Button::clicked, this, [this] { onBackButtonPressed(); });
    m_imagePreviewToolbar->setBarTintColor(kBarColor);
    m_imagePreviewToolbar->setItems({ BarButtonItem::fixedSpace(8, this), BarButtonItem::customView(m_backButton, this),
        BarButtonItem::flexibleSpace(this) });
    // Transparent, so the view's black shows around a picture that does not fill the area.
    m_imageView->setBackgroundColor(Qt::transparent);
    m_imageView->setImage(QPixmap::fromImage(m_galleryImage));
    const QFont font = Fonts::system(17);
    for (Button *button : { m_cancelButton, m_chooseButton }) {
        button->setTitleColor(Qt::white);
        button->setFont(font);
        button->setMinimumHeight(44);
    }
    m_cancelButton->setTitle(text(QStringLiteral("131-ButtonCANCEL")));
    m_chooseButton->setTitle(text(QStringLiteral("3803-ButtonUse")));
    QObject::connect(m_cancelButton, &Button::clicked, this, [this] { onCancelButtonPressed(); });
    QObject::connect(m_chooseButton, &Button::clicked, this, [this] { onChooseButtonPressed(); });
}

void ImagePreviewViewController::onBackButtonPressed()
{
    dismissViewController(true);
}

void ImagePreviewViewController::onCancelButtonPressed()
{
    dismissViewController(true);
}

void ImagePreviewViewController::onChooseButtonPressed()
{
    // Returns at once when no delegate was set, when the lifetime object is gone, or after a first
    // tap cleared the delegate.
    if (!m_delegate || !m_delegateLifetime)
        return;
    m_delegate->didPressOnChooseButtonWithSelectedImage(m_galleryImage);
    // Told once: a second tap while the screen goes away does nothing.
    m_delegate = nullptr;
    dismissViewController(true);
}
