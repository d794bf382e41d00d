/*
 * Lets the user set the player's handicap index on two wheels, one for the whole part and one for
 * tenths, and keeps the player record in step with them. viewDidLoad builds the title, the wheels
 * and Next. viewDidAppear reads the stored rows from the record, clamps them and moves the wheels
 * to them. Each wheel turn goes through pickerDidSelect to applyRows, which recomputes the index
 * and writes both rows and the index into the record. Next passes the record to the favourites
 * store, computes the playing handicap from the chosen tee and the index, and pushes the
 * playing-handicap screen with the same record.
 */
#include "SCExactHandicapSettings.h"

#include "Button.h"
#include "Fonts.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCHandicapPlayerSettings1VC.h"
#include "SCHandicapWheels.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
#include "SCWheelView.h"
#include "ScorecardScreens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SCExactHandicapSettings::SCExactHandicapSettings(QObject *parent)
    : AppViewController(parent)
{ }

void SCExactHandicapSettings::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    ScorecardScreens::styleScreen(root, QStringLiteral("SCExactHandicapSettings"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 16, 0, 12);
    layout->setSpacing(12);
    auto *title = new Label(Localization::text(QStringLiteral("3876-TextTitleSetExactHandicap")), root);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);

    auto *wheels = new QHBoxLayout;
    wheels->setSpacing(0);
    m_whole = new SCWheelView(SCHandicapWheels::indexNumbers(), root);
    m_whole->setObjectName(QStringLiteral("wholeWheel"));
    m_tenth = new SCWheelView(SCHandicapWheels::indexDecimals(), root);
    m_tenth->setObjectName(QStringLiteral("tenthWheel"));
    m_whole->setFixedSize(100, 215);
    m_tenth->setFixedSize(100, 215);
    wheels->addStretch(1);
    wheels->addWidget(m_whole);
    wheels->addWidget(m_tenth);
    wheels->addStretch(1);
    layout->addLayout(wheels);
    // Each lambda tags its wheel with a component number so one handler serves both wheels;
    // pickerDidSelect treats any component other than 0 as the tenths wheel.
    connect(m_whole, &SCWheelView::rowSelected, this, [this](int row) { pickerDidSelect(row, 0); });
    connect(m_tenth, &SCWheelView::rowSelected, this, [this](int row) { pickerDidSelect(row, 1); });

    m_next = ScorecardScreens::makeButton(
        Localization::text(QStringLiteral("284-ButtonNext")), QStringLiteral("btnNext"));
    layout->addWidget(m_next);
    connect(m_next, &Button::clicked, this, &SCExactHandicapSettings::btn_Clicked);
    layout->addStretch(1);
    navigationItem()->setTitle(Localization::text(QStringLiteral("3875-TextHandicapTitle")));
}

void SCExactHandicapSettings::viewDidAppear(bool animated)
{
    AppViewController::viewDidAppear(animated);
    // Without a record there are no stored rows to read, so the wheels keep whatever rows they
    // already show.
    if (!data())
        return;
    // An absent key (a new player) starts on the first rows: "+4" and ".0".
    m_handicapIndex1
        = SCHandicapWheels::clampedIndexRow(data()->integerProperty(SCRecordKeys::kHandicapIndex1));
    m_handicapIndex2
        = SCHandicapWheels::clampedDecimalRow(data()->integerProperty(SCRecordKeys::kHandicapIndex2));
    // Writing the clamped rows back means that a record that lacked the keys, or held out-of-range
    // rows, holds valid rows and a fresh kHandicap even if the user presses Next without turning a
    // wheel.
    applyRows();
    m_whole->selectRow(m_handicapIndex1);
    m_tenth->selectRow(m_handicapIndex2);
}

void SCExactHandicapSettings::pickerDidSelect(int row, int component)
{
    if (component == 0)
        m_handicapIndex1 = SCHandicapWheels::clampedIndexRow(row);
    else
        m_handicapIndex2 = SCHandicapWheels::clampedDecimalRow(row);
    applyRows();
}

void SCExactHandicapSettings::applyRows()
{
    // The index is recomputed before the record check, so handicap() stays current even when no
    // record is set.
    m_handicap = SCHandicapWheels::handicapIndex(m_handicapIndex1, m_handicapIndex2);
    if (!data())
        return;
    data()->addIntegerProperty(SCRecordKeys::kHandicapIndex1, m_handicapIndex1);
    data()->addIntegerProperty(SCRecordKeys::kHandicapIndex2, m_handicapIndex2);
    data()->addDoubleProperty(SCRecordKeys::kHandicap, m_handicap);
}

void SCExactHandicapSettings::btn_Clicked()
{
    // A missing record makes Next do nothing; the screen stays open.
    const ZRDataItem::Ptr record = data();
    if (!record)
        return;
    SCPlayerFavoritesDC::sharedInstanceOf().addRecord(record);
    // kDeductionIndex is the tee index stored by the tee choice screen, and kHandicap was written
    // by applyRows, so both inputs are in place once this screen has appeared.
    const double playing
        = SCRoundDC::sharedInstanceOf().getPlayingHCP(record->integerProperty(SCRecordKeys::kDeductionIndex),
            record->doubleProperty(SCRecordKeys::kHandicap));
    // The value is stored before the push because the next screen reads kPlayingHcpCalculated
    // once, in its viewDidLoad.
    record->addDoubleProperty(SCRecordKeys::kPlayingHcpCalculated, playing);
    auto *next = new SCHandicapPlayerSettings1VC;
    next->setItem(record);
    // With no navigation controller, nothing would own the new screen, so it is deleted here.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(next, true);
    else
        delete next;
}
