#include "AppTableViewController.h"

#include "Image.h"
#include "ImageView.h"
#include "Label.h"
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
    const int top = barShown ? -64 : 0;
    // The picture is drawn for a 320 x 568 point screen; it fills larger
    // views (filling keeps its proportions) so no bare area shows below it.
    const auto fit = [picture, top](const QSize &area) {
        picture->setGeometry(0, top, std::max(320, area.width()), std::max(568, area.height() - top));
    };
    fit(view->size());
    ResizeWatcher::watch(view, picture, [fit](const QRect &area) { fit(area.size()); });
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
    // On the dark picture; the kit's black would hardly show.
    emptyListInfo()->setTextColor(Qt::white);
}
