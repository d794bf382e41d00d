#include "BackgroundView.h"

#include "ImageView.h"
#include "ViewController.h"
#include "Window.h"

#include <QResizeEvent>
#include <QVBoxLayout>

BackgroundView::BackgroundView(const QString &imageName, QWidget *parent)
    : QWidget(parent)
{
    // Read at the size that fills the window (a worker reads it while the
    // screen is made) and drawn from there.
    m_background = new ImageView(this);
    const Window *window = Window::keyWindow();
    m_background->setPictureToFill(
        imageName, window ? window->size() : QSize(Window::kDefaultWidth, Window::kDefaultHeight));
    m_background->setContentMode(ImageView::ContentMode::AspectFill);
    m_background->lower();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(10);
}

void BackgroundView::resizeEvent(QResizeEvent *event)
{
    m_background->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}
