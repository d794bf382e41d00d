/*
 * Builds the club information tab as a scroll area holding a column of fixed-height row widgets
 * and a report button. There is one row per entry that ClubContact::buildClubDetailRows makes from
 * data(). Each DetailRowView calls selectRow with its index, which dispatches on the row's kind to
 * the map, the dialler, the mail composer or a confirm-then-open web alert, all through ClubLinks.
 * Scrolling is watched through ScrollHandOff: a scroll at or above the top pins the bar to 0 and
 * tells the delegate. The widgets are made in viewDidLoad, so the accessors call view() first.
 */
#include "ClubDetailViewController.h"

#include "AlertController.h"
#include "ClubLinks.h"
#include "DirectoryScreens.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "RowButton.h"
#include "ScrollHandOff.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using ClubContact::DetailRow;

namespace {

// Sizes and x positions used by DetailRowView::resizeEvent: the 25-wide icon at 10.5 ends at 35.5,
// leaving a gap before the label at 47.5.
constexpr int kIconSide = 25;
constexpr double kIconX = 10.5;
constexpr double kLabelX = 47.5;
constexpr int kArrowWidth = 10;
constexpr int kArrowHeight = 18;

// The empty string after the switch only covers a value outside the enum.
QString iconName(DetailRow::Kind kind)
{
    switch (kind) {
    case DetailRow::Holes:
        return QStringLiteral("holeIcon");
    case DetailRow::Address:
        return QStringLiteral("addressIcon");
    case DetailRow::Telephone:
        return QStringLiteral("phoneIcon");
    case DetailRow::Email:
        return QStringLiteral("emailIcon");
    case DetailRow::Website:
        return QStringLiteral("websiteIcon");
    }
    return QString();
}

// One row: icon, text and (but for the holes) an arrow on white, with a
// grey line at its top; a click runs `action`.
class DetailRowView : public QWidget
{
public:
    // The height is fixed from the DetailRow, so the column layout never stretches a row; the
    // children are placed later in resizeEvent.
    DetailRowView(const DetailRow &row, std::function<void()> action, QWidget *parent)
        : QWidget(parent)
        , m_kind(row.kind)
        , m_action(std::move(action))
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setFixedHeight(row.height);
        m_line = new QWidget(this);
        m_line->setAutoFillBackground(true);
        // The same palette, now grey, colours the 1-point separator line.
        palette.setColor(QPalette::Window, QColor(207, 207, 207));
        m_line->setPalette(palette);
        m_icon = new ImageView(Image::named(iconName(row.kind)), this);
        m_icon->setContentMode(ImageView::ContentMode::AspectFit);
        m_label = new Label(row.text, this);
        m_label->setObjectName(QStringLiteral("rowText"));
        m_label->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
        // Only the address wraps, up to three lines; other kinds stay on one line.
        m_label->setNumberOfLines(row.kind == DetailRow::Address ? 3 : 1);
        m_label->setWordWrap(row.kind == DetailRow::Address);
        // The holes row gets no arrow and keeps the default cursor; its click still runs the
        // action, but selectRow does nothing for Holes.
        if (row.kind != DetailRow::Holes) {
            m_arrow = new ImageView(Image::named(QStringLiteral("arrow_right_blue")), this);
            m_arrow->setContentMode(ImageView::ContentMode::AspectFit);
            setCursor(Qt::PointingHandCursor);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int w = width();
        const int h = height();
        m_line->setGeometry(0, 0, w, 1);
        const bool address = m_kind == DetailRow::Address;
        // Address labels are 65 high to fit three lines, others 40, each centred vertically: in a
        // 60-high row a 40-high label sits at y 10.
        const int labelHeight = address ? 65 : 40;
        const int labelY = (h - labelHeight) / 2;
        // The width leaves 75 points for the left inset and the arrow, floored at zero for very
        // narrow rows.
        m_label->setGeometry(int(kLabelX), labelY, std::max(0, w - 75), labelHeight);
        // The address centres icon and arrow on its text's middle line, the
        // holes put the icon 10 down, the others sit at a sixth and a quarter.
        const int iconY = address        ? labelY + (labelHeight - kIconSide) / 2
            : m_kind == DetailRow::Holes ? 10
                                         : h / 6;
        // Icon geometry is recomputed on every resize, so it follows height changes.
        m_icon->setGeometry(int(kIconX), iconY, kIconSide, kIconSide);
        if (m_arrow) {
            // For the address, the arrow is centred on the label: (65 - 18) / 2 puts it 23 below
            // labelY.
            const int arrowY = address ? labelY + (labelHeight - kArrowHeight) / 2 : h / 4;
            // The arrow sits at 95% of the width but keeps 4 points from the right edge: w 300
            // gives min(285, 286) = 285, w 60 gives min(57, 46) = 46.
            m_arrow->setGeometry(
                std::min(int(w * 0.95), w - kArrowWidth - 4), arrowY, kArrowWidth, kArrowHeight);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts only on a left-button release still inside the row, so dragging off the row cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
    }

private:
    DetailRow::Kind m_kind;
    std::function<void()> m_action;
    QWidget *m_line = nullptr;
    ImageView *m_icon = nullptr;
    Label *m_label = nullptr;
    ImageView *m_arrow = nullptr;
};

} // namespace

ClubDetailViewController::ClubDetailViewController(QObject *parent)
    : AppViewController(parent)
{ }

ClubDetailViewController::~ClubDetailViewController() = default;

ClubDetailViewController *ClubDetailViewController::viewController()
{
    return new ClubDetailViewController;
}

QWidget *ClubDetailViewController::rowView(int index) const
{
    // Gives nullptr for an index out of range or for a row widget that was already deleted (its
    // QPointer is null).
    return index >= 0 && index < m_rowViews.size() ? m_rowViews.at(index).data() : nullptr;
}

RowButton *ClubDetailViewController::reportButton()
{
    // Calls view() first so the widgets made in viewDidLoad exist before m_report is returned.
    view();
    return m_report;
}

void ClubDetailViewController::viewDidLoad()
{
    AppViewController::viewDidLoad();
    GoogleAnalytics::tagScreen(QStringLiteral("Scorecard - Golf Club details"));
    QWidget *root = view();
    root->setObjectName(QStringLiteral("ClubDetailView"));
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(root);
    scroll->setObjectName(QStringLiteral("tableView"));
    // A resizable widget lets the column take the viewport's width; with the horizontal bar off,
    // the rows never scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows stand on the club screen's own background.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #detailRows { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("detailRows"));
    column->setAutoFillBackground(false);
    // The rows are built before setWidget, so the scroll area gets a filled column.
    createRows(column);
    scroll->setWidget(column);
    outer->addWidget(scroll);
    m_tableView = scroll;
    // Scrolls reported by ScrollHandOff go to scrollViewDidScroll, which does the hand-off to the
    // delegate.
    connect(ScrollHandOff::of(scroll), &ScrollHandOff::didScroll, this,
        &ClubDetailViewController::scrollViewDidScroll);
}

QScrollArea *ClubDetailViewController::tableView()
{
    view();
    return m_tableView;
}

void ClubDetailViewController::scrollViewDidScroll(int offset)
{
    // A positive offset is ordinary scrolling inside the table; zero or less means at or past its
    // top.
    if (offset > 0 || !m_tableView)
        return;
    // Pinning the bar to 0 stops any further pull before the delegate takes over.
    m_tableView->verticalScrollBar()->setValue(0);
    if (m_delegate)
        m_delegate->scrollViewDidReachTop(m_tableView);
}

void ClubDetailViewController::createRows(QWidget *column)
{
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // m_rows, m_rowViews and the widget names detailRow0, detailRow1 and so on share the same
    // indices.
    m_rows = ClubContact::buildClubDetailRows(data());
    for (int i = 0; i < int(m_rows.size()); ++i) {
        // Each row captures its index rather than the row, so selectRow reads the kind from m_rows
        // when tapped.
        auto *row = new DetailRowView(
            m_rows[size_t(i)], [this, i] { selectRow(i); }, column);
        row->setObjectName(QStringLiteral("detailRow%1").arg(i));
        m_rowViews.append(row);
        layout->addWidget(row);
    }
    // The report button stands 20 points under the rows.
    layout->addSpacing(20);
    m_report = new RowButton(column);
    m_report->setObjectName(QStringLiteral("reportButton"));
    m_report->setFixedHeight(45);
    m_report->setBackgroundColor(Qt::white);
    m_report->setupValuesWithIconImage(QString(), QStringLiteral("arrow_right_blue"),
        Localization::text(QStringLiteral("3953-ButtonTextMissingDataReport")));
    // With the icon hidden, the button shows only its title and the right arrow.
    m_report->iconImageView()->hide();
    m_report->lblTitle()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_report->lblTitle()->setTextColor(Qt::black);
    // Several languages say it in more words than a line holds ("Signaler
    // des données du club manquantes ou erronées"): two lines, not "…".
    m_report->lblTitle()->setNumberOfLines(2);
    connect(m_report, &RowButton::clicked, this, &ClubDetailViewController::reportButtonTapped);
    layout->addWidget(m_report);
    // The stretch keeps the rows and button at the top when the column is taller than its content.
    layout->addStretch(1);
}

void ClubDetailViewController::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    // Shows the navigation bar, without animation, every time the tab appears.
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

void ClubDetailViewController::selectRow(int index)
{
    // Indexes from outside the rows are ignored.
    if (index < 0 || index >= int(m_rows.size()))
        return;
    switch (m_rows[size_t(index)].kind) {
    case DetailRow::Holes:
        break;
    case DetailRow::Address:
        // The address opens the standard map (index 0).
        openMapWithIndex(0);
        break;
    case DetailRow::Telephone:
        phoneCall();
        break;
    case DetailRow::Email:
        openEmail();
        break;
    case DetailRow::Website:
        openWeb();
        break;
    }
}

void ClubDetailViewController::openMapWithIndex(int index)
{
    // The club at its address; index 0 the standard map, 1 the satellite map.
    ClubLinks::openMap(this, data(), 0, index);
}

void ClubDetailViewController::phoneCall()
{
    // Without data() the number is empty, and openOrOffer falls back on the URL's own display
    // text.
    const QString phone = data() ? data()->stringProperty(ClubContact::kPhone) : QString();
    ClubLinks::openOrOffer(this, ClubContact::telephoneUrl(phone), phone);
}

void ClubDetailViewController::openEmail()
{
    ClubLinks::composeMail(this, data() ? data()->stringProperty(ClubContact::kEmail) : QString());
}

void ClubDetailViewController::openWeb()
{
    // The address is stored before asking, so the OK action reads it from the screen after the
    // alert closes.
    m_safariURL = ClubContact::webUrl(data() ? data()->stringProperty(ClubContact::kWebsite) : QString());
    auto *alert = new AlertController(Localization::text(QStringLiteral("3669-club-AppTitle")),
        Localization::text(QStringLiteral("3668-club-TextAccessSafari")));
    alert->setObjectName(QStringLiteral("websiteAlert"));
    // The OK action runs later and does nothing if the screen was deleted in the meantime.
    const QPointer<ClubDetailViewController> screen(this);
    alert->addAction(Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Default, [screen] {
        if (screen)
            ClubLinks::openOrOffer(screen, screen->m_safariURL, screen->m_safariURL.toDisplayString());
    });
    alert->addAction(Localization::text(QStringLiteral("131-ButtonCANCEL")), AlertAction::Style::Cancel);
    // An alert that could not be presented is deleted at once.
    if (!alert->presentOnTop(true))
        delete alert;
}

void ClubDetailViewController::reportButtonTapped()
{
    // The missing-data report is presented over this screen.
    DirectoryScreens::presentMissingReport(this);
}
