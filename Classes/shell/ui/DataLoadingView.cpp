/*
 * Builds the loading panel's view as a black cover at alpha 140 of 255 (about 55% opaque), with a
 * large white spinner, fixed at 37 points square, centred in a vertical layout.
 */
#include "DataLoadingView.h"

#include "ActivityIndicator.h"

#include <QVBoxLayout>

DataLoadingView::DataLoadingView(QObject *parent)
    : ViewController(parent)
{ }

void DataLoadingView::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("DataLoadingView"));
    // Needed so the palette's translucent Window colour is painted at all.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 140));
    view->setPalette(palette);
    auto *layout = new QVBoxLayout(view);
    auto *spinner = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, view);
    spinner->setFixedSize(37, 37);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    // The spinner is started when the view is built, so it turns for as long as the panel exists.
    spinner->startAnimating();
    setView(view);
}
