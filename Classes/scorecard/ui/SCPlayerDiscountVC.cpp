/*
 * Tee choice screen. It builds one coloured button per row that SCTeeChoice::rows returns for the
 * round's scorecard data, inside a scroll area with no focus of its own. Each button gets a tag:
 * the women's or men's base plus the button's position in that list, where the list holds the tee
 * index. A click decodes the tag back into that list position, stores the tee index on the player,
 * resets any hand-set playing handicap, and pushes the exact handicap screen with the same record.
 * A resize watcher keeps the buttons as wide as the content.
 */
#include "SCPlayerDiscountVC.h"

#include "Button.h"
#include "Fonts.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ResizeWatcher.h"
#include "SCExactHandicapSettings.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
#include "SCTeeChoice.h"
#include "ScorecardScreens.h"
#include "ZRGraphicsUtility.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The men's base is above the women's, so tag >= kMenTag tells the lists apart. This holds while
// the women's list stays under 1000 tees.
constexpr int kWomenTag = 4000;
constexpr int kMenTag = 5000;
constexpr int kRowHeight = 45;

} // namespace

SCPlayerDiscountVC::SCPlayerDiscountVC(QObject *parent)
    : AppViewController(parent)
{ }

void SCPlayerDiscountVC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    ScorecardScreens::styleScreen(root, QStringLiteral("SCPlayerDiscountView"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 12, 0, 0);
    auto *title = new Label(Localization::text(QStringLiteral("3874-TextTitleChooseDiscount")), root);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    title->setStyleSheet(QStringLiteral("color: white; padding-left: 10px;"));
    title->setWordWrap(true);
    layout->addWidget(title);

    m_scroll = new QScrollArea(root);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the tee buttons, not to the list around them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    const ZRDataItem::List tees = SCRoundDC::sharedInstanceOf().scorecardData();
    const QList<SCTeeChoice::Row> rows = SCTeeChoice::rows(tees);
    for (const SCTeeChoice::Row &row : rows) {
        QList<int> &list = row.men ? m_men : m_women;
        // The position is read before the append, so it equals the tee's index in the list. For
        // example, the third men's row gets 5000 + 2 = 5002, and m_men.at(2) holds its tee index.
        const int tag = (row.men ? kMenTag : kWomenTag) + int(list.size());
        list.append(row.teeIndex);
        auto *button = new Button(content);
        button->setObjectName(QStringLiteral("tee%1").arg(tag));
        button->setProperty("tag", tag);
        button->setBackgroundColor(ZRGraphicsUtility::colorFromHexRGB(row.background));
        // A row with no colour title shows only its length figure. Otherwise the label reads as
        // the localized men or women text, " - ", then the colour title.
        const QString label = row.colourTitle.isEmpty()
            ? row.lengthFigure
            : QStringLiteral("%1 - %2").arg(Localization::text(row.men ? QStringLiteral("3532-TextMen")
                                                                       : QStringLiteral("3533-TextWomen")),
                row.colourTitle);
        auto *text = new Label(label, button);
        text->setFont(Fonts::boldSystem(16));
        text->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        // The label lets clicks pass through to its button.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setGeometry(10, 0, 380, kRowHeight);
        button->setAccessibleName(label);
        // Buttons sit at absolute positions from row.y rather than in a layout, so the content's
        // height has to be set by hand below.
        button->setGeometry(0, row.y, 390, kRowHeight);
        connect(button, &Button::clicked, this, [this, tag] { btn_Clicked(tag); });
        m_buttons.append(button);
    }
    // For example, 6 tees give 6 × 45 + 12 = 282 px, which is enough for the scroll area to reach
    // the last row.
    content->setMinimumHeight(int(tees.size()) * kRowHeight + 12);
    // The buttons and their labels are as wide as the screen.
    ResizeWatcher::watch(content, this, [this](const QRect &rect) {
        for (Button *button : m_buttons) {
            button->resize(rect.width(), kRowHeight);
            // The label sits at x = 10, so its width is the row width minus 10 to end at the right
            // edge.
            for (QWidget *label : button->findChildren<QWidget *>())
                label->resize(rect.width() - 10, kRowHeight);
        }
    });
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);
}

void SCPlayerDiscountVC::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    navigationItem()->setTitle(Localization::text(QStringLiteral("3873-TextTitleDeduction")));
}

void SCPlayerDiscountVC::btn_Clicked(int tag)
{
    // Decoding reverses the tag. For example, 5002 is at least 5000, so it belongs to the men's
    // list, at position 2.
    const bool men = tag >= kMenTag;
    const QList<int> &list = men ? m_men : m_women;
    const int position = tag - (men ? kMenTag : kWomenTag);
    // Tags outside the lists, or a missing record, are ignored, and no screen is pushed.
    if (position < 0 || position >= list.size() || !data())
        return;
    data()->addIntegerProperty(SCRecordKeys::kDeductionIndex, list.at(position));
    // A playing handicap set by hand belonged to the previous tee.
    data()->addIntegerProperty(SCRecordKeys::kPlayingHcpUserPref, int(SCRecordKeys::kUseComputedPlayingHcp));
    auto *next = new SCExactHandicapSettings;
    next->setItem(data());
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(next, true);
    else
        delete next;
}
