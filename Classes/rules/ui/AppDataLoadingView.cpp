/*
 * A full-size loading panel with a spinner centred above a wrapped message, dark for style 0 and
 * light otherwise. Callers switch between a spinning loading state and a still error state with
 * the two show methods. Each resize places the spinner and label again.
 */
#include "AppDataLoadingView.h"

#include "ActivityIndicator.h"

#include <QLabel>

AppDataLoadingView::AppDataLoadingView(qint32 style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setObjectName(QStringLiteral("AppDataLoadingView"));
    // Only style 0 is dark; any other value, 1 or 7 alike, gives a white background, light grey
    // text and a grey spinner.
    const bool dark = style == 0;
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, dark ? Qt::black : Qt::white);
    setPalette(colours);
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setWordWrap(true);
    m_textLabel->setStyleSheet(dark ? QStringLiteral("color: white; background: transparent;")
                                    : QStringLiteral("color: lightgray; background: transparent;"));
    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, this);
    m_activityIndicator->setObjectName(QStringLiteral("activityIndicator"));
    // The spinner keeps its space while stopped; showErrorMessage hides it explicitly instead.
    m_activityIndicator->setHidesWhenStopped(false);
    if (!dark)
        m_activityIndicator->setColor(Qt::gray);
    layoutContents();
}

AppDataLoadingView *AppDataLoadingView::dataLoadingViewWithStyle(qint32 style, QWidget *parent)
{
    return new AppDataLoadingView(style, parent);
}

void AppDataLoadingView::showLoadingMessage(const QString &message)
{
    m_textLabel->setText(message);
    m_activityIndicator->show();
    m_activityIndicator->startAnimating();
}

void AppDataLoadingView::showErrorMessage(const QString &message)
{
    m_textLabel->setText(message);
    m_activityIndicator->stopAnimating();
    m_activityIndicator->hide();
}

void AppDataLoadingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContents();
}

void AppDataLoadingView::layoutContents()
{
    // The spinner and the two text lines under it, together in the middle.
    const QSize spinner = m_activityIndicator->sizeHint();
    // This centres spinner and label as one block. In a 400-high view with a 40-high spinner, a
    // label height of 60 gives top = (400 - 100) / 2 = 150, with the label starting at 190.
    const int top = (height() - (spinner.height() + kLabelHeight)) / 2;
    m_activityIndicator->setGeometry((width() - spinner.width()) / 2, top, spinner.width(), spinner.height());
    m_textLabel->setGeometry(0, top + spinner.height(), width(), kLabelHeight);
}
