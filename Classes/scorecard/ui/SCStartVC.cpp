/*
 * Runs the scorecard start screen: the chosen course, the round's players in a table and a start
 * or continue button. Everything shown is read from the SCRoundDC singleton in applyInformation,
 * which runs shortly after each appearance and after each deletion. Choosing a course, adding
 * players (favorites, address book or manual entry, offered in an action sheet) and editing a
 * player push other screens, but only before the round has started. Starting checks the course,
 * its scorecard flag and the players, then pushes SCRoundViewController. The controller is its own
 * table data source and delegate, and rows map to SCRoundDC players by index.
 */
#include "SCStartVC.h"

#include "AlertController.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCAdressBookVC.h"
#include "SCPlayerFavoritesDC.h"
#include "SCPlayerFavoritesVC.h"
#include "SCPlayerSettingsVC.h"
#include "SCRecordKeys.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundArchiveVC.h"
#include "SCRoundDC.h"
#include "SCRoundViewController.h"
#include "ScorecardScreens.h"
#include "TableViewCell.h"
#include "ViewControllerAlerts.h"
#include "ZRGraphicsUtility.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// addPlayer refuses once the round holds this many players.
constexpr int kMaxPlayers = 4;
// Used both as each row's height and as the unit for the list's fixed height.
constexpr int kRowHeight = 35;
// Delay passed to MainQueue::after before the refresh in viewWillAppear.
constexpr double kRefreshDelay = 0.2;
const QString kCellId = QStringLiteral("PlayerCellId");

QString text(const QString &key)
{
    return Localization::text(key);
}

} // namespace

SCStartVC::SCStartVC(QObject *parent)
    : AppViewController(parent)
{ }

void SCStartVC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    ScorecardScreens::styleScreen(root, QStringLiteral("SCStart"));

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(6);
    // One heading font is shared by both section titles.
    const QFont heading = Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17);

    m_courseTitle = new Label(text(QStringLiteral("226-SelectCourse")), root);
    m_courseTitle->setObjectName(QStringLiteral("courseTitleLabel"));
    m_courseTitle->setFont(heading);
    m_courseTitle->setStyleSheet(QStringLiteral("color: white; padding-left: 12px;"));
    layout->addWidget(m_courseTitle);

    // The button holds its label in its own layout; the label ignores the mouse so clicks reach
    // the button.
    m_courseButton = ScorecardScreens::makeButton(QString(), QStringLiteral("courseButton"));
    auto *courseRow = new QVBoxLayout(m_courseButton);
    courseRow->setContentsMargins(12, 0, 12, 0);
    m_course = new Label(m_courseButton);
    m_course->setObjectName(QStringLiteral("course"));
    m_course->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_course->setStyleSheet(QStringLiteral("color: black;"));
    m_course->setAttribute(Qt::WA_TransparentForMouseEvents);
    courseRow->addWidget(m_course);
    layout->addWidget(m_courseButton);
    connect(m_courseButton, &Button::clicked, this, &SCStartVC::selectCourse);

    m_playerListTitle = new Label(text(QStringLiteral("227-PlayerList")), root);
    m_playerListTitle->setObjectName(QStringLiteral("spierelisteTitle"));
    m_playerListTitle->setFont(heading);
    m_playerListTitle->setStyleSheet(QStringLiteral("color: white; padding-left: 12px; padding-top: 12px;"));
    layout->addWidget(m_playerListTitle);

    m_addPlayerButton = ScorecardScreens::makeButton(QString(), QStringLiteral("addPlayerButton"));
    auto *addRow = new QVBoxLayout(m_addPlayerButton);
    addRow->setContentsMargins(12, 0, 12, 0);
    m_addPlayerLabel = new Label(text(QStringLiteral("74-AddPlayerFrom")), m_addPlayerButton);
    m_addPlayerLabel->setObjectName(QStringLiteral("lblAddPlayer"));
    m_addPlayerLabel->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_addPlayerLabel->setStyleSheet(QStringLiteral("color: black;"));
    m_addPlayerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    addRow->addWidget(m_addPlayerLabel);
    layout->addWidget(m_addPlayerButton);
    connect(m_addPlayerButton, &Button::clicked, this, &SCStartVC::addPlayer);

    // Shown in place of the list when the round has no players.
    m_playerEmptyInfo = new Label(root);
    m_playerEmptyInfo->setObjectName(QStringLiteral("playerEmptyInfo"));
    m_playerEmptyInfo->setAlignment(Qt::AlignCenter);
    m_playerEmptyInfo->setWordWrap(true);
    m_playerEmptyInfo->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(m_playerEmptyInfo);

    m_playerList = new TableView(root);
    m_playerList->setObjectName(QStringLiteral("playerList"));
    m_playerList->setRowHeight(kRowHeight);
    m_playerList->setBackgroundColor(Qt::transparent);
    m_playerList->setDataSource(this);
    m_playerList->setDelegate(this);
    // Starts one row high; applyInformation sets the real height.
    m_playerList->setFixedHeight(kRowHeight);
    layout->addWidget(m_playerList);

    // The start button sits under the list and answers the touch-down.
    m_startButton
        = ScorecardScreens::makeButton(text(QStringLiteral("85-RoundStart")), QStringLiteral("startButton"));
    m_startButton->setFixedHeight(45);
    layout->addSpacing(20);
    layout->addWidget(m_startButton);
    connect(m_startButton, &Button::pressed, this, &SCStartVC::startRound);
    layout->addStretch(1);
}

void SCStartVC::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    // Shown again because the round screen hides the bar.
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    GoogleAnalytics::tagScreen(QStringLiteral("Scorecard Main Screen"));
    const QPointer<SCStartVC> self(this);
    MainQueue::after(kRefreshDelay, [self] {
        // Only while the screen is still shown: the refresh reads the round
        // again, giving its players new records, and a screen pushed over it
        // in the meantime may be editing one of the old ones. It refreshes
        // again when it shows again.
        if (!self)
            return;
        // With no navigation controller it refreshes anyway; otherwise only when this screen is on
        // top.
        NavigationController *navigation = self->navigationController();
        if (!navigation || navigation->topViewController() == self)
            self->applyInformation();
    });
    // Runs on every appearance at once, unlike the delayed refresh.
    SCPlayerFavoritesDC::sharedInstanceOf().applyFiltter();
}

void SCStartVC::viewDidAppear(bool animated)
{
    AppViewController::viewDidAppear(animated);
    SCRoundArchiveDC &archive = SCRoundArchiveDC::sharedInstanceOf();
    // The archive is loaded on each appearance, so the Archive button appears after a round was
    // archived and disappears when none remain.
    archive.load();
    if (archive.numberOfRecords() > 0) {
        auto *button = new BarButtonItem(
            text(QStringLiteral("82-SCArchive")), [this] { showArchive(); }, this);
        button->setObjectName(QStringLiteral("archiveButton"));
        navigationItem()->setRightBarButtonItem(button);
    } else {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void SCStartVC::applyInformation()
{
    // Forces the view to load so the labels and list exist before they are filled; round.load
    // reads the round afresh each time.
    view();
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.load();
    const ZRDataItem::Ptr course = round.course();
    const QString name = course ? course->stringProperty(QStringLiteral("long_name")) : QString();
    // A missing course or an empty name shows the no-course text.
    m_course->setText(name.isEmpty() ? text(QStringLiteral("72-NoCourseSelected")) : name);
    const bool started = round.hasStartedRound();
    if (round.numberOfPlayers() > 0) {
        // As high as its rows: no empty rows under the last player.
        m_playerList->setFixedHeight(int(round.numberOfPlayers()) * kRowHeight);
        m_playerList->show();
        m_playerEmptyInfo->hide();
        // Rows can be edited, and so deleted, only before the round starts.
        m_playerList->setEditing(!started);
    } else {
        m_playerList->hide();
        m_playerEmptyInfo->setText(text(QStringLiteral("73-NoPlayerSelected")));
        m_playerEmptyInfo->show();
    }
    // The same title is set for the normal and highlighted states and as the accessible name, so
    // it does not change while pressed.
    const QString title
        = text(started ? QStringLiteral("84-RoundContinue") : QStringLiteral("85-RoundStart"));
    m_startButton->setTitle(title);
    m_startButton->setTitle(title, Button::Highlighted);
    m_startButton->setAccessibleName(title);
    // Reloaded last so the rows match the count and height just set.
    m_playerList->reloadData();
}

void SCStartVC::message(const QString &key)
{
    ViewControllerAlerts::showOkAlertWithMessage(this, text(key));
}

void SCStartVC::start()
{
    // Pushes the place screen, unanimated, only when no round is active; otherwise it does
    // nothing.
    if (!SCRoundDC::sharedInstanceOf().hasActiveRound()) {
        if (NavigationController *navigation = navigationController())
            navigation->pushViewController(
                ModuleScreens::create(QStringLiteral("SCPlace"), { { QStringLiteral("callingModule"), 1 } }),
                false);
    }
}

void SCStartVC::selectCourse()
{
    // The course is locked once the round has started.
    if (SCRoundDC::sharedInstanceOf().hasStartedRound()) {
        message(QStringLiteral("80-RoundIsStarted"));
        return;
    }
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(
            ModuleScreens::create(QStringLiteral("SCPlace"), { { QStringLiteral("callingModule"), 1 } }),
            true);
}

void SCStartVC::pushLater(std::function<ViewController *()> make)
{
    // After the sheet has closed; the start screen may be gone by then.
    const QPointer<SCStartVC> self(this);
    // make is called only when the push happens, so no screen is built if the start screen is
    // gone.
    MainQueue::async([self, make = std::move(make)] {
        if (!self)
            return;
        if (NavigationController *navigation = self->navigationController())
            navigation->pushViewController(make(), true);
    });
}

void SCStartVC::addPlayer()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // Checks run in order: started round, no active round, player limit; the first that fails
    // shows its message and no sheet appears.
    if (round.hasStartedRound())
        return message(QStringLiteral("80-RoundIsStarted"));
    if (!round.hasActiveRound())
        return message(QStringLiteral("78-ChooseCourseFirst"));
    if (round.numberOfPlayers() >= kMaxPlayers)
        return message(QStringLiteral("83-MaximumNumberOfPlayersReached"));

    SCPlayerFavoritesDC &favorites = SCPlayerFavoritesDC::sharedInstanceOf();
    favorites.load();
    auto *sheet = new AlertController(
        text(QStringLiteral("74-AddPlayerFrom")), QString(), AlertController::Style::ActionSheet);
    sheet->setObjectName(QStringLiteral("addPlayerSheet"));
    sheet->addAction(text(QStringLiteral("131-ButtonCANCEL")), AlertAction::Style::Cancel);
    // Favorites are loaded just above, and their entry is offered only when at least one exists.
    if (favorites.numberOfRecords() > 0)
        sheet->addAction(text(QStringLiteral("75-PlayerFromFavorites")), AlertAction::Style::Default,
            [this] { pushLater([] { return new SCPlayerFavoritesVC; }); });
    sheet->addAction(text(QStringLiteral("76-PlayerFromAdressbook")), AlertAction::Style::Default,
        [this] { pushLater([] { return new SCAdressBookVC; }); });
    sheet->addAction(text(QStringLiteral("77-PlayerFromInput")), AlertAction::Style::Default,
        [this] { pushLater([] { return new SCPlayerSettingsVC; }); });
    m_sheet = sheet;
    if (!presentViewController(sheet, true))
        delete sheet;
}

void SCStartVC::startRound()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    if (!round.hasActiveRound())
        return message(QStringLiteral("78-ChooseCourseFirst"));
    const ZRDataItem::Ptr course = round.course();
    // The course's integer scorecard_active must be exactly 1; a missing course gets the same
    // message.
    if (!course || course->integerProperty(QStringLiteral("scorecard_active")) != 1)
        return message(QStringLiteral("92-ChooseAnotherCourseScorecard"));
    if (round.numberOfPlayers() == 0)
        return message(QStringLiteral("81-ChoosePlayerFirst"));
    // The round starts before the round screen is pushed, so that screen finds it started when it
    // appears.
    round.startRound();
    if (NavigationController *navigation = navigationController()) {
        navigation->pushViewController(new SCRoundViewController, false);
        navigation->setNavigationBarHidden(true, false);
    }
}

void SCStartVC::showArchive()
{
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(new SCRoundArchiveVC, true);
}

// One row per player of the round.
int SCStartVC::numberOfRows(TableView *)
{
    return int(SCRoundDC::sharedInstanceOf().numberOfPlayers());
}

TableViewCell *SCStartVC::cellForRow(TableView *table, int row)
{
    // Cells are reused by kCellId; a new cell is styled once, when it is created.
    TableViewCell *cell = table->dequeueReusableCell(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCellId);
        cell->setBackgroundColor(ScorecardScreens::buttonBackground());
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->textLabel()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    }
    const ZRDataItem::Ptr player = SCRoundDC::sharedInstanceOf().playerAtIndex(row);
    // A missing player leaves the row's text empty.
    cell->textLabel()->setText(player ? player->stringProperty(SCRecordKeys::kName) : QString());
    // The last row has no separator, e.g. with 3 players only row 2.
    cell->setSeparatorVisible(row < numberOfRows(table) - 1);
    return cell;
}

bool SCStartVC::canEditRow(TableView *, int)
{
    // Editing is allowed only before the round starts.
    return !SCRoundDC::sharedInstanceOf().hasStartedRound();
}

void SCStartVC::commitDelete(TableView *table, int row)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // Ignores a started round or an out-of-range row; the player is removed before the row, so the
    // table's count matches, then the height and empty text are redone.
    if (round.hasStartedRound() || row < 0 || row >= round.numberOfPlayers())
        return;
    round.removeUserAtIndex(row);
    table->deleteRows({ row });
    applyInformation();
}

void SCStartVC::didSelectRow(TableView *table, int row)
{
    // Deselected at once; the settings screen opens only before the round starts and is deleted
    // when there is no navigation controller to push it.
    table->deselectRow(row, false);
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    if (round.hasStartedRound() || row < 0 || row >= round.numberOfPlayers())
        return;
    auto *settings = new SCPlayerSettingsVC;
    settings->setData(round.playerAtIndex(row));
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(settings, true);
    else
        delete settings;
}
