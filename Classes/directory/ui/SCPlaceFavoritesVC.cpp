/*
 * Lists the favourite courses held by SCPlaceFavoritesDC in two-line cells and hands a tapped
 * course to the active round. viewWillAppear binds the screen to the shared store as its consumer
 * and data controller. The consumer is released on disappearing, after a selection and on
 * destruction, but only while this screen still holds it. A selection checks the started round
 * first, then the calling module's data flags, and only then adds the course and pops to the root.
 */
#include "SCPlaceFavoritesVC.h"

#include "BarButtonItem.h"
#include "DirectoryKeys.h"
#include "GoogleAnalytics.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCPlaceFavoritesDC.h"
#include "SCRoundDC.h"
#include "ViewControllerAlerts.h"
#include "ZRDataTableViewCell.h"
#include "ZRTableView.h"

using namespace DirectoryKeys;

namespace {

// Shared by the dequeue call and the cell's constructor, so new and reused cells match.
const QString kCellIdentifier = QStringLiteral("SCPlaceFavoritesCell");

// The course's name over its club's name.
class CourseCell : public ZRDataTableViewCell
{
public:
    CourseCell()
        : ZRDataTableViewCell(Style::Subtitle, kCellIdentifier)
    {
        // The info label carries the club's name and is forced visible on a single line.
        infoLabel()->setNumberOfLines(1);
        infoLabel()->show();
    }

protected:
    void layoutContent() override
    {
        ZRDataTableViewCell::layoutContent();
        // 15-pixel insets on both sides; the max keeps the width at 0 when the content view is
        // narrower than 30. The title sits at y 5 with height 22, the club name at y 28 with
        // height 16.
        const int width = std::max(0, contentView()->width() - 30);
        titleLabel()->setNumberOfLines(1);
        titleLabel()->setGeometry(15, 5, width, 22);
        infoLabel()->setGeometry(15, 28, width, 16);
    }
};

} // namespace

SCPlaceFavoritesVC::SCPlaceFavoritesVC(QObject *parent)
    : AppTableViewController(parent)
{ }

SCPlaceFavoritesVC::~SCPlaceFavoritesVC()
{
    unbind();
}

QString SCPlaceFavoritesVC::courseTitle(const ZRDataItem::Ptr &course)
{
    // A null course gives an empty title.
    if (!course)
        return QString();
    const QString name = course->stringProperty(kName);
    // Either flag at 0 marks the course. For example, scorecard 1 and GPS 0 gives "(name)".
    const bool inactive
        = course->integerProperty(kScorecardActive) == 0 || course->integerProperty(kGpsActive) == 0;
    return inactive ? QStringLiteral("(%1)").arg(name) : name;
}

void SCPlaceFavoritesVC::viewDidLoad()
{
    AppTableViewController::viewDidLoad();
    view()->setObjectName(QStringLiteral("SCPlaceFavorites"));
    GoogleAnalytics::tagScreen(QStringLiteral("Scorecard - course listing"));
    emptyListInfo()->setText(Localization::text(QStringLiteral("281-NoEntries")));
    tableView()->setBackgroundColor(Qt::transparent);
    auto *edit = new BarButtonItem(Localization::text(QStringLiteral("306-ButtonEdit")), {}, this);
    edit->setAction([this, edit] { toggleEdit(edit); });
    navigationItem()->setRightBarButtonItem(edit);
}

void SCPlaceFavoritesVC::viewWillAppear(bool animated)
{
    SCPlaceFavoritesDC &store = SCPlaceFavoritesDC::sharedInstanceOf();
    // The store is bound before the base class's viewWillAppear runs.
    store.setConsumer(this);
    setDataController(&store);
    AppTableViewController::viewWillAppear(animated);
}

void SCPlaceFavoritesVC::viewWillDisappear(bool animated)
{
    unbind();
    AppTableViewController::viewWillDisappear(animated);
}

void SCPlaceFavoritesVC::unbind()
{
    SCPlaceFavoritesDC &store = SCPlaceFavoritesDC::sharedInstanceOf();
    // Clears only its own binding, so a screen that has taken the store since keeps it.
    if (store.consumer() == this)
        store.setConsumer(nullptr);
}

ZRDataTableViewCell *SCPlaceFavoritesVC::getCell()
{
    // A reused cell is taken when the table has one; otherwise a new CourseCell is made.
    if (auto *cell = qobject_cast<ZRDataTableViewCell *>(tableView()->dequeueReusableCell(kCellIdentifier)))
        return cell;
    return new CourseCell;
}

void SCPlaceFavoritesVC::applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell)
{
    AppTableViewController::applyData(record, cell);
    cell->setTextForTitle(courseTitle(record));
    // A null record gives an empty club line.
    cell->setTextForInfo(record ? record->stringProperty(kFullOfficialName) : QString());
}

void SCPlaceFavoritesVC::moveRow(int from, int to)
{
    // The store does the reordering and keeps the user's order.
    SCPlaceFavoritesDC::sharedInstanceOf().orderFavorites(from, to);
}

void SCPlaceFavoritesVC::didSelectItem(int row)
{
    const ZRDataItem::Ptr course = SCPlaceFavoritesDC::sharedInstanceOf().recordAtIndex(row);
    if (!course)
        return;
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // A round under way keeps its course, as in the course choice.
    if (round.hasStartedRound()) {
        ViewControllerAlerts::showOkAlertWithMessage(
            this, Localization::text(QStringLiteral("3742-TextCourseSelectionAlert")));
        return;
    }
    // Module 2 refuses a course without GPS data and module 1 one without a scorecard; any other
    // module skips both checks. A course with GPS 0 and scorecard 1 is therefore accepted from
    // module 1.
    if (course->integerProperty(kGpsActive) == 0 && m_callingModule == 2) {
        ViewControllerAlerts::showOkAlertWithMessage(
            this, Localization::text(QStringLiteral("89-GPSDataOfPlaceIsInactive")));
        return;
    }
    if (course->integerProperty(kScorecardActive) == 0 && m_callingModule == 1) {
        ViewControllerAlerts::showOkAlertWithMessage(
            this, Localization::text(QStringLiteral("88-ScorecardDataOfPlaceIsInactive")));
        return;
    }
    round.addCourse(course);
    // The store is released before popping, so it no longer feeds this screen.
    unbind();
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}
