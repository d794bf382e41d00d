/*
 * Two screens that follow the handicap index in the player chain, both working on the record
 * handed in through setItem. The first shows the player's name and the playing handicap computed
 * on the previous screen; its Next finishes the chain, and its other button opens the second
 * screen. The second offers a wheel of playing handicaps that starts on the computed value; its
 * Next stores a chosen value as the player's own preference and then finishes the chain the same
 * way. Both read the record in viewDidLoad, so it must be set before the view loads.
 */
#include "SCHandicapPlayerSettings1VC.h"

#include "Button.h"
#include "Fonts.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NumberText.h"
#include "SCHandicapWheels.h"
#include "SCRecordKeys.h"
#include "SCWheelView.h"
#include "ScorecardScreens.h"

#include <QVBoxLayout>

namespace {

// Builds the centred, wrapping white label that both screens use for titles and figures.
Label *whiteLabel(const QString &text, const QFont &font, const QString &name, QWidget *parent)
{
    auto *label = new Label(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

SCHandicapPlayerSettings1VC::SCHandicapPlayerSettings1VC(QObject *parent)
    : AppViewController(parent)
{ }

void SCHandicapPlayerSettings1VC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    ScorecardScreens::styleScreen(root, QStringLiteral("SCHandicapPlayerSettings1"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 24, 0, 12);
    layout->setSpacing(16);
    // With no record the name is empty, and the placeholder is replaced by nothing.
    const QString name = data() ? data()->stringProperty(SCRecordKeys::kName) : QString();
    // The localized text carries a "%@" placeholder for the name; the replacement edits the
    // returned copy, not the stored text.
    m_name = whiteLabel(
        Localization::text(QStringLiteral("312-ScorecardHandicap")).replace(QStringLiteral("%@"), name),
        Fonts::boldSystem(17), QStringLiteral("lblName"), root);
    // One line that ends in "…": a long name keeps its start in view.
    m_name->setNumberOfLines(1);
    layout->addWidget(m_name);
    // A plus playing handicap shows as a negative number.
    const double playing = data() ? data()->doubleProperty(SCRecordKeys::kPlayingHcpCalculated) : 0;
    // Adding 0.0 turns a negative zero into positive zero, so a zero handicap reaches the
    // formatter without a sign bit. The 0 asks for no decimals.
    m_count = whiteLabel(
        NumberText::fixed(playing + 0.0, 0), Fonts::boldSystem(32), QStringLiteral("lblCount"), root);
    layout->addWidget(m_count);

    auto *own = ScorecardScreens::makeButton(
        Localization::text(QStringLiteral("305-ButtonSpielvorgabe")), QStringLiteral("btnHandicap"));
    own->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 16));
    connect(own, &Button::clicked, this, &SCHandicapPlayerSettings1VC::btnHandicap_Click);
    auto *next = ScorecardScreens::makeButton(
        Localization::text(QStringLiteral("284-ButtonNext")), QStringLiteral("btnNext"));
    connect(next, &Button::clicked, this, &SCHandicapPlayerSettings1VC::btnNext_Click);
    // Next comes first for the keys (the order the buttons join the screen
    // in): the screen opens with it framed, as the others open with their
    // first control, and Return presses it; the button to set the handicap
    // by hand follows it.
    next->setParent(root);
    own->setParent(root);
    layout->addWidget(own);
    layout->addWidget(next);
    layout->addStretch(1);
}

void SCHandicapPlayerSettings1VC::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    navigationItem()->setTitle(Localization::text(QStringLiteral("3955-TextHCPTitle")));
}

void SCHandicapPlayerSettings1VC::btnNext_Click()
{
    // This screen writes nothing to the record; the computed playing handicap is handed on as it
    // stands.
    ScorecardScreens::finishPlayerChain(data(), navigationController());
}

void SCHandicapPlayerSettings1VC::btnHandicap_Click()
{
    // The second screen gets the same record, so a value chosen there lands on this player.
    auto *own = new SCHandicapPlayerSettings2VC;
    own->setItem(data());
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(own, true);
    else
        delete own;
}

SCHandicapPlayerSettings2VC::SCHandicapPlayerSettings2VC(QObject *parent)
    : AppViewController(parent)
{ }

void SCHandicapPlayerSettings2VC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    ScorecardScreens::styleScreen(root, QStringLiteral("SCHandicapPlayerSettings2"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 24, 0, 12);
    layout->setSpacing(16);
    layout->addWidget(whiteLabel(Localization::text(QStringLiteral("305-ButtonSpielvorgabe")),
        Fonts::boldSystem(17), QStringLiteral("lblTitle"), root));
    // Wheel rows are turned into handicap values only through playingValue, and values into rows
    // only through playingRowFor.
    m_wheel = new SCWheelView(SCHandicapWheels::playingNumbers(), root);
    m_wheel->setObjectName(QStringLiteral("playingWheel"));
    m_wheel->setFixedSize(120, 215);
    layout->addWidget(m_wheel, 0, Qt::AlignHCenter);
    connect(m_wheel, &SCWheelView::rowSelected, this, &SCHandicapPlayerSettings2VC::pickerDidSelect);
    auto *next = ScorecardScreens::makeButton(
        Localization::text(QStringLiteral("284-ButtonNext")), QStringLiteral("btnNext"));
    layout->addWidget(next);
    connect(next, &Button::clicked, this, &SCHandicapPlayerSettings2VC::btnNext_Click);
    layout->addStretch(1);
    navigationItem()->setTitle(Localization::text(QStringLiteral("3955-TextHCPTitle")));
}

void SCHandicapPlayerSettings2VC::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    // The bar is shown with the same animation flag as the appearance itself.
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void SCHandicapPlayerSettings2VC::viewDidAppear(bool animated)
{
    AppViewController::viewDidAppear(animated);
    // Shows the computed value without choosing it.
    if (data()) {
        // A negative row means the computed value has no row on the wheel, and the wheel is then
        // left where it is.
        const int row
            = SCHandicapWheels::playingRowFor(data()->doubleProperty(SCRecordKeys::kPlayingHcpCalculated));
        if (row >= 0)
            m_wheel->selectRow(row);
    }
}

void SCHandicapPlayerSettings2VC::pickerDidSelect(int row)
{
    // Until the user picks a row, m_value keeps its initial value. btnNext_Click writes only when
    // the value differs from kUseComputedPlayingHcp.
    m_value = SCHandicapWheels::playingValue(row);
}

void SCHandicapPlayerSettings2VC::btnNext_Click()
{
    if (!data())
        return;
    // If no real choice was made, whatever kPlayingHcpUserPref already holds stays. The tee choice
    // screen resets it whenever a tee is picked.
    if (m_value != SCRecordKeys::kUseComputedPlayingHcp)
        data()->addIntegerProperty(SCRecordKeys::kPlayingHcpUserPref, int(m_value));
    ScorecardScreens::finishPlayerChain(data(), navigationController());
}
