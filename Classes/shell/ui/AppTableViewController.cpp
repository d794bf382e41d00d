#include "AppTableViewController.h"

#include "Image.h"
#include "ImageView.h"
#include "NavigationController.h"
#include "ResizeWatcher.h"
#include "ZRTableView.h"

AppTableViewController::AppTableViewController(QObject *parent)
    : ZRDataTableViewController(parent)
{ }

ImageView *AppTableViewController::insertBlurredBackground(ViewController *screen)
{
    QWidget *view = screen->view();
    auto *picture = new ImageView(Image::named(QStringLiteral("QW_DefaultBackground_blur")), view);
    picture->setObjectName(QStringLiteral("blurredBackground"));
    picture->setContentMode(ImageView::ContentMode::AspectFill);
    NavigationController *navigation = screen->navigationController();
    const bool barShown = navigation && !navigation->isNavigationBarHidden();
    picture->setGeometry(0, barShown ? -64 : 0, std::max(320, view->width()), 568);
    // The picture is drawn for a 320-point screen; it spans wider views.
    ResizeWatcher::watch(
        view, picture, [picture](const QRect &area) { picture->resize(area.width(), picture->height()); });
    picture->show();
    picture->lower();
    view->setAutoFillBackground(false);
    return picture;
}

void AppTableViewController::viewDidLoad()
{
    ZRDataTableViewController::viewDidLoad();
    tableView()->setBackgroundColor(Qt::transparent);
    tableView()->viewport()->setAutoFillBackground(false);
    tableView()->setSeparatorsVisible(false);
    insertBlurredBackground(this);
}
