/*
 * Lists a club's courses in two groups, 18 holes and 9 holes, each in its own scroll area; both
 * share one grid cell with the no-courses text, the 9-hole note and the activity indicator, and
 * the segmented control switches between them. viewDidLoad builds the widgets, then either
 * downloads course files (startDownload runs the work on the Executor, downloadFinished gets the
 * outcome on the main queue) or shows the stored data. applyItem rebuilds both groups through
 * clearGroups and loadGroup and puts the rows into the Tab order. Courses lacking files are shown
 * red and disabled, and the reload button then appears. While a round has started, the switch and
 * the course rows only show an alert.
 */
#include "SCPlaceChooseVC.h"

#include "AccountSettings.h"
#include "ActivityIndicator.h"
#include "AppConfig.h"
#include "AppTableViewController.h"
#include "BarButtonItem.h"
#include "CourseFilesService.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "DirectoryScreens.h"
#include "Executor.h"
#include "FileFailure.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "MailComposeDialog.h"
#include "MailComposer.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ResizeWatcher.h"
#include "RowButton.h"
#include "SCRoundDC.h"
#include "SegmentedControl.h"
#include "UIDevice.h"
#include "ViewControllerAlerts.h"
#include "ZRDataItem.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace DirectoryKeys;

namespace {

constexpr int kButtonHeight = 45;
// Rows are placed at whole-pixel offsets truncated from multiples of this step: 0, 52, 105, 157.
constexpr double kRowStep = 52.5;
constexpr int kNoteHeight = 250;

QScrollArea *makeScrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    // Tab goes to the course rows, not to the list around them (a stop
    // without a frame where Return does nothing).
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(new QWidget);
    // The list shows the screen's background between its rows.
    area->widget()->setAutoFillBackground(false);
    return area;
}

} // namespace

SCPlaceChooseVC::SCPlaceChooseVC(QObject *parent)
    : AppViewController(parent)
{ }

SCPlaceChooseVC::~SCPlaceChooseVC() = default;

SegmentedControl *SCPlaceChooseVC::segmentControl()
{
    // Every accessor requests the view first, as applyItem and handleEvent do, so the widgets
    // built in viewDidLoad exist before they are handed out.
    view();
    return m_segment;
}

QScrollArea *SCPlaceChooseVC::scrollView()
{
    view();
    return m_scroll[0];
}

QScrollArea *SCPlaceChooseVC::scrollViewfor9Hole()
{
    view();
    return m_scroll[1];
}

Label *SCPlaceChooseVC::selectItemTitle()
{
    view();
    return m_title;
}

Label *SCPlaceChooseVC::notFoundInfo()
{
    view();
    return m_notFound;
}

QTextBrowser *SCPlaceChooseVC::webview()
{
    view();
    return m_webview;
}

QList<RowButton *> SCPlaceChooseVC::courseButtons(int group) const
{
    QList<RowButton *> buttons;
    // Any group other than 0 or 1 gives an empty list, and buttons already deleted are skipped.
    if (group == 0 || group == 1) {
        for (const QPointer<RowButton> &button : m_buttons[group]) {
            if (button)
                buttons.append(button);
        }
    }
    return buttons;
}

RowButton *SCPlaceChooseVC::reportButton(int group) const
{
    return group == 0 || group == 1 ? m_report[group].data() : nullptr;
}

void SCPlaceChooseVC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("SCPlaceChoose"));
    AppTableViewController::insertBlurredBackground(this);

    // Made once and owned by the screen; loadGroup puts it in the navigation bar only when some
    // course lacks its files.
    m_reloadButton = new BarButtonItem(
        Localization::text(QStringLiteral("3978-ButtonReload")), [this] { downloadInCompletePlaces(); },
        this);
    navigationItem()->setRightBarButtonItem(nullptr);

    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    m_title = new Label(Localization::text(QStringLiteral("295-SelectClub")), root);
    m_title->setObjectName(QStringLiteral("selectItemTitle"));
    m_title->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    m_title->setTextColor(Qt::white);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setNumberOfLines(2);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    m_segment = new SegmentedControl(root);
    m_segment->setObjectName(QStringLiteral("segmentControl"));
    m_segment->setLook(SegmentedControl::Look::Standard);
    m_segment->insertSegment(Localization::text(QStringLiteral("1238-Label18Holes")), 0);
    m_segment->insertSegment(Localization::text(QStringLiteral("1239-Label9Holes")), 1);
    m_segment->setSelectedSegmentIndex(0);
    connect(m_segment, &SegmentedControl::valueChanged, this, &SCPlaceChooseVC::handleEvent);
    auto *segmentRow = new QHBoxLayout;
    segmentRow->setContentsMargins(16, 0, 16, 0);
    segmentRow->addWidget(m_segment);
    column->addLayout(segmentRow);

    // The lists, the no-courses text and the note share one place.
    auto *stack = new QGridLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    for (int group = 0; group < 2; ++group) {
        m_scroll[group] = makeScrollArea(root);
        m_scroll[group]->setObjectName(
            group == 0 ? QStringLiteral("scrollView") : QStringLiteral("scrollViewfor9Hole"));
        stack->addWidget(m_scroll[group], 0, 0);
        // The rows span the list's width.
        QScrollArea *area = m_scroll[group];
        // The content keeps its height; only its width and the width of each row follow the
        // viewport.
        ResizeWatcher::watch(area->viewport(), area, [area](const QRect &rect) {
            QWidget *content = area->widget();
            content->resize(rect.width(), content->height());
            for (QWidget *row : content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                row->resize(rect.width(), row->height());
        });
    }
    // applyItem decides which list is shown once the courses are known.
    m_scroll[1]->hide();
    m_notFound = new Label(Localization::text(QStringLiteral("232-NoLocationData")), root);
    m_notFound->setObjectName(QStringLiteral("notFoundInfo"));
    m_notFound->setTextColor(Qt::white);
    m_notFound->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_notFound->setNumberOfLines(0);
    m_notFound->setWordWrap(true);
    m_notFound->hide();
    stack->addWidget(m_notFound, 0, 0);

    // The note for a club without a 9-hole course; a link in it writes to
    // support.
    m_webview = new QTextBrowser(root);
    m_webview->setObjectName(QStringLiteral("webview"));
    m_webview->setOpenLinks(false);
    m_webview->setOpenExternalLinks(false);
    m_webview->setFrameShape(QFrame::NoFrame);
    m_webview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_webview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_webview->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border-radius: 5px; }"));
    m_webview->viewport()->setAutoFillBackground(false);
    // The link to write to support in a light blue that reads on the navy
    // (a browser's link blue hardly shows there).
    m_webview->document()->setDefaultStyleSheet(QStringLiteral("a { color: #7fb1ff; }"));
    m_webview->setFixedHeight(kNoteHeight);
    m_webview->setHtml(QStringLiteral("<p style=\"color:white;font-size:%1px;font-family:Helvetica;\">%2</p>")
                           .arg(int(UIDevice::getFontSizeForCurrentScreenType()))
                           .arg(Localization::text(QStringLiteral("3492-TextWebViewfor9Hole"))));
    // The browser opens no link itself; only a link with a non-empty path starts the mail to
    // support.
    connect(m_webview, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (!url.path().isEmpty())
            openEmail();
    });
    m_webview->hide();
    auto *noteRow = new QVBoxLayout;
    noteRow->setContentsMargins(16, 4, 16, 0);
    noteRow->addWidget(m_webview);
    noteRow->addStretch(1);
    stack->addLayout(noteRow, 0, 0);
    stack->addWidget(activity(), 0, 0, Qt::AlignCenter);
    column->addLayout(stack, 1);

    GoogleAnalytics::tagScreen(QStringLiteral("Scorecard - Golf course listing"));

    // Not a favourite: the course files are always downloaded. A favourite with no courses shows
    // the no-courses text. Otherwise the club file named by the first course's club id is loaded,
    // and only when it lists child ids and not all of them are on the device are the missing ones
    // downloaded; in every other case the stored data is shown.
    const ZRDataItem::Ptr courses = data();
    if (!m_isFavorites) {
        startDownload(
            [courses](const StopToken &stop) { return CourseFilesService::downloadPlaces(courses, stop); });
        return;
    }
    if (!courses || courses->numberOfChilds() == 0) {
        applyItem();
        return;
    }
    const QString clubFile
        = DirectoryRecords::clubFileName(courses->childrenAtIndex(0)->stringProperty(kGolfClubsId));
    const ZRDataItem::Ptr club = clubFile.isEmpty() ? nullptr : ZRDataItem::load(clubFile, kDataFolder);
    const QString childIds = club ? club->stringProperty(kChildIds) : QString();
    if (!childIds.isEmpty() && !CourseFilesService::isAllChildsDownloaded(courses, childIds)) {
        const int module = m_callingModule;
        startDownload([club, courses, module](const StopToken &stop) {
            return CourseFilesService::performInCompleteDownload(club, courses, module, stop);
        });
        return;
    }
    applyItem();
}

void SCPlaceChooseVC::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false);
}

void SCPlaceChooseVC::startDownload(Download work)
{
    // Cleared again in applyItem, which every path out of a download reaches.
    m_downloading = true;
    activity()->startAnimating();
    const QPointer<SCPlaceChooseVC> screen(this);
    const bool started = Executor::shared().run(
        [work = std::move(work), screen](const StopToken &stop) {
            // A course file that fails to save leaves the club incomplete,
            // which this screen tells the user itself.
            const FileFailure::ScreenTells told;
            const CourseFilesService::Outcome outcome = work(stop);
            // A stopped task posts nothing back to the main queue.
            if (stop.stopRequested())
                return;
            MainQueue::async([screen, outcome] {
                // The QPointer drops the outcome when the screen is gone.
                if (screen)
                    screen->downloadFinished(outcome);
            });
        },
        m_stop.token());
    if (!started)
        applyItem(); // the app is quitting: show what is on the device
}

void SCPlaceChooseVC::downloadFinished(const CourseFilesService::Outcome &outcome)
{
    // Kept so that loadGroup paints these courses red even when a data file for them is on the
    // device.
    m_failedCourses = outcome.failedCourses;
    applyItem();
    // A complete download ends without an alert.
    if (outcome.complete)
        return;
    // The text speaks of what the screen shows: red courses and "Reload"
    // when some course lacks its files, else the course list itself did not
    // arrive (no course is shown red, and there is nothing to reload).
    const bool redCourses = navigationItem()->rightBarButtonItem() == m_reloadButton;
    ViewControllerAlerts::showOkAlertWithMessage(this,
        Localization::text(redCourses ? QStringLiteral("Directory-DownloadIncomplete")
                                      : QStringLiteral("Directory-CourseListFailed")));
}

void SCPlaceChooseVC::applyItem()
{
    // Can run before the screen was shown, when the Executor refuses a download.
    view();
    m_downloading = false;
    activity()->stopAnimating();
    // Removes the rows of any earlier pass before the groups are rebuilt.
    clearGroups();
    const ZRDataItem::Ptr courses = data();
    if (!courses || courses->numberOfChilds() == 0) {
        m_notFound->show();
        m_scroll[0]->hide();
        Q_EMIT itemsApplied();
        return;
    }
    m_notFound->hide();
    m_scroll[0]->show();
    const CourseFilesService::Groups groups = CourseFilesService::groupCourses(courses);
    // Remembered for handleEvent, which shows the note instead of the 9-hole list when this is
    // false.
    m_has9Holes = !groups.with9Holes.empty();
    if (!groups.with18Holes.empty())
        loadGroup(0, groups.with18Holes);
    if (!groups.with9Holes.empty())
        loadGroup(1, groups.with9Holes);
    placeRowsAfterTheSwitch();
    const bool has18 = !groups.with18Holes.empty();
    // A club with any 18-hole course opens on the 18-hole list; a club with only 9-hole courses
    // opens on segment 1 with the 9-hole list shown.
    m_segment->setSelectedSegmentIndex(has18 ? 0 : 1);
    m_scroll[1]->setVisible(!has18);
    m_scroll[0]->setVisible(has18);
    // The note stays hidden here; only switching to 9 holes with no 9-hole course shows it.
    showNote(false);
    Q_EMIT itemsApplied();
}

void SCPlaceChooseVC::placeRowsAfterTheSwitch()
{
    // The rows are made after the screen's other controls (the navigation
    // bar's among them): Tab would reach them last. They follow the 18/9
    // switch, as they stand below it.
    QWidget *previous = m_segment;
    // Walks past the switch's own inner widgets, so the rows follow the last focusable part of the
    // switch; the walk ends at the first widget outside it or back at the switch.
    for (QWidget *w = m_segment->nextInFocusChain(); w != m_segment && m_segment->isAncestorOf(w);
         w = w->nextInFocusChain())
        previous = w;
    // Order: the 18-hole rows, their report button, then the 9-hole rows and theirs; rows of the
    // hidden list are included too.
    for (int group = 0; group < 2; ++group) {
        QList<QWidget *> rows;
        for (RowButton *button : courseButtons(group))
            rows.append(button);
        if (m_report[group])
            rows.append(m_report[group]);
        for (QWidget *row : std::as_const(rows)) {
            QWidget::setTabOrder(previous, row);
            previous = row;
        }
    }
}

void SCPlaceChooseVC::clearGroups()
{
    for (int group = 0; group < 2; ++group) {
        // Deletes every direct child of the content, that is the course rows and the report
        // button, then empties the pointer lists and sets the content height to 0.
        qDeleteAll(m_scroll[group]->widget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        m_buttons[group].clear();
        m_report[group].clear();
        m_scroll[group]->widget()->resize(m_scroll[group]->viewport()->width(), 0);
    }
    m_has9Holes = false;
}

RowButton *SCPlaceChooseVC::courseButton(QWidget *parent, int width, int y)
{
    auto *button = new RowButton(parent);
    button->setGeometry(0, y, width, kButtonHeight);
    button->lblTitle()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    button->lblTitle()->setTextColor(Qt::black);
    button->show();
    return button;
}

void SCPlaceChooseVC::loadGroup(int group, const ZRDataItem::List &courses)
{
    QWidget *content = m_scroll[group]->widget();
    // Rows take the wider of the viewport and the screen, and the resize watcher then sets them to
    // the viewport's width.
    const int width = std::max(m_scroll[group]->viewport()->width(), view()->width());
    double y = 0;
    for (const ZRDataItem::Ptr &course : courses) {
        RowButton *button = courseButton(content, width, int(y));
        // click uses this tag as the index into data()'s children, so a course's kIndex must match
        // its position there.
        const int tag = int(course->integerProperty(kIndex));
        button->setProperty("tag", tag);
        button->setupValuesWithIconImage(QStringLiteral("flaggreenIcon"), QStringLiteral("arrow_right_blue"),
            course->stringProperty(kLongName));
        const QString courseId = course->stringProperty(kId);
        // A course counts as missing when the last download listed it as failed or its data file
        // is not on the device.
        if (m_failedCourses.contains(courseId)
            || !CourseFilesService::isDataFileDownloaded(data(), courseId)) {
            // Files still missing: red, no arrow, no touches; reload offered.
            button->setEnabled(false);
            button->arrowImageView()->setImage(QPixmap());
            button->lblTitle()->setTextColor(Qt::red);
            // Once set, the reload button stays until the reload starts in
            // downloadInCompletePlaces.
            navigationItem()->setRightBarButtonItem(m_reloadButton);
        }
        connect(button, &RowButton::clicked, this, [this, tag] { click(tag); });
        m_buttons[group].append(button);
        y += kRowStep;
    }
    // The report button sits 25 px below the last row: after two courses y is 105, so it is placed
    // at 130.
    RowButton *report = courseButton(content, width, int(y + 25));
    report->setupValuesWithIconImage(QString(), QStringLiteral("arrow_right_blue"),
        Localization::text(QStringLiteral("3902-ButtonTextMissingPlaceReport")));
    report->setObjectName(QStringLiteral("missingPlaceReport"));
    connect(report, &RowButton::clicked, this, &SCPlaceChooseVC::missingPlaceReport);
    m_report[group] = report;
    // Room below the report button too, so that it is never cut off.
    const double reportBottom = y + 25 + kButtonHeight;
    // With two courses, y is 105 and the report ends at 175; the 18-hole content becomes 237 px
    // high (105 + 52.5 + 80), the 9-hole content 175 px.
    content->resize(width, int(std::max(reportBottom, group == 0 ? y + kRowStep + 80 : y + kRowStep)));
}

void SCPlaceChooseVC::showNote(bool shown)
{
    m_webview->setVisible(shown);
}

void SCPlaceChooseVC::showCourseSelectionAlert()
{
    ViewControllerAlerts::showOkAlertWithMessage(
        this, Localization::text(QStringLiteral("3742-TextCourseSelectionAlert")));
}

void SCPlaceChooseVC::handleEvent(int index)
{
    view();
    // During a started round the switch is set back to the other segment: a tap on 1 returns it to
    // 0, and any other index returns it to 1.
    if (SCRoundDC::sharedInstanceOf().hasStartedRound()) {
        showCourseSelectionAlert();
        m_segment->setSelectedSegmentIndex(index != 0 ? 0 : 1);
        return;
    }
    m_segment->setSelectedSegmentIndex(index);
    if (index == 0) {
        m_scroll[1]->hide();
        m_scroll[0]->show();
        showNote(false);
    } else if (index == 1) {
        m_scroll[0]->hide();
        // With no 9-hole course, the 9-hole tab shows the note instead of an empty list.
        m_scroll[1]->setVisible(m_has9Holes);
        showNote(!m_has9Holes);
    }
}

void SCPlaceChooseVC::click(int tag)
{
    // Same guard as the switch: no course is added while a round runs.
    if (SCRoundDC::sharedInstanceOf().hasStartedRound()) {
        showCourseSelectionAlert();
        return;
    }
    const ZRDataItem::Ptr courses = data();
    const ZRDataItem::Ptr course = courses ? courses->childrenAtIndex(tag) : nullptr;
    // A tag with no matching course does nothing.
    if (!course)
        return;
    // The course goes to the round store before the stack returns to its root screen.
    SCRoundDC::sharedInstanceOf().addCourse(course);
    activity()->stopAnimating();
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}

void SCPlaceChooseVC::downloadInCompletePlaces()
{
    // The bar button and the old rows go first; the download fetches all places, favourite or not.
    navigationItem()->setRightBarButtonItem(nullptr);
    clearGroups();
    const ZRDataItem::Ptr courses = data();
    startDownload(
        [courses](const StopToken &stop) { return CourseFilesService::downloadPlaces(courses, stop); });
}

void SCPlaceChooseVC::missingPlaceReport()
{
    DirectoryScreens::presentMissingReport(this);
}

void SCPlaceChooseVC::openEmail()
{
    const ZRDataItem::Ptr courses = data();
    const ZRDataItem::Ptr first = courses ? courses->childrenAtIndex(0) : nullptr;
    const QString clubName = first ? first->stringProperty(kFullOfficialName) : QString();
    QString body = Localization::text(QStringLiteral("3559-9HoleEmailBody"));
    // Without a body text no mail is offered.
    if (body.isEmpty())
        return;
    // The text is a format with one "%@" for the club's name.
    body.replace(QStringLiteral("%@"), clubName);
    // Without a mail setup the user gets an alert instead of the dialog.
    if (!MailComposer::canSendMail()) {
        ViewControllerAlerts::showOkAlertWithMessage(
            this, Localization::text(QStringLiteral("3684-TextMailSetupError")));
        return;
    }
    MailMessage message;
    message.setToRecipients({ AppConfig::shared().value(AccountSettings::kSupportAddress) });
    message.setSubject(Localization::text(QStringLiteral("3560-9HoleEmailSubject")));
    message.setMessageBody(body, false);
    auto *dialog = new MailComposeDialog(message, view());
    dialog->setObjectName(QStringLiteral("nineHoleMail"));
    // The dialog deletes itself on close, and its result is ignored.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setResultHandler([](MailComposer::Result, const QString &) {});
    dialog->open();
}
