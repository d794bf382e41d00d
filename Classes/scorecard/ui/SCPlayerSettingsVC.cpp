/*
 * Name entry, the first step of adding a player. It shows a row button holding a label and a
 * FocusMarkedField, a Next button, and a back arrow that returns to the navigation root.
 * viewWillAppear fills the field from the record, or creates an empty record and gives the field
 * the keys. Return stores the typed text as the name. Next trims the name, rejects an empty name,
 * writes the trimmed name on the record, and checks the round's other players for the same name.
 * Only then does it push the tee choice screen with the same record.
 */
#include "SCPlayerSettingsVC.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "FocusMarkedField.h"
#include "Fonts.h"
#include "KeyboardUse.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCPlayerDiscountVC.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
#include "ScorecardScreens.h"
#include "ViewControllerAlerts.h"

#include <QLineEdit>
#include <QVBoxLayout>

SCPlayerSettingsVC::SCPlayerSettingsVC(QObject *parent)
    : AppViewController(parent)
{ }

void SCPlayerSettingsVC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    ScorecardScreens::styleScreen(root, QStringLiteral("SCPlayerSettings"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 24, 0, 12);
    layout->setSpacing(12);

    m_nameButton = ScorecardScreens::makeButton(QString(), QStringLiteral("nameButton"));
    // The row only leads a click to its field: the field is the Tab stop,
    // with the focus mark.
    m_nameButton->setFocusPolicy(Qt::NoFocus);
    // The row's layout sits inside the button itself, so a click anywhere in the row reaches the
    // button.
    auto *row = new QHBoxLayout(m_nameButton);
    row->setContentsMargins(12, 0, 12, 0);
    m_nameLabel = new Label(Localization::text(QStringLiteral("230-NameLabel")), m_nameButton);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // The label lets clicks pass through to the button, whose handler moves the focus into the
    // field.
    m_nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_nameLabel);
    m_playerName = new FocusMarkedField(m_nameButton);
    m_playerName->setObjectName(QStringLiteral("playerName"));
    m_playerName->setPlaceholderText(Localization::text(QStringLiteral("231-UserName")));
    m_playerName->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_playerName->setFrame(false);
    m_playerName->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    row->addWidget(m_playerName, 1);
    layout->addWidget(m_nameButton);
    connect(m_nameButton, &Button::clicked, this, &SCPlayerSettingsVC::editNameButton);
    // Return stores the text untrimmed; pressSave trims it again before checking.
    connect(m_playerName, &QLineEdit::returnPressed, this, &SCPlayerSettingsVC::textFieldShouldReturn);

    m_nextButton = ScorecardScreens::makeButton(
        Localization::text(QStringLiteral("284-ButtonNext")), QStringLiteral("nextButton"));
    m_nextButton->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    layout->addWidget(m_nextButton);
    connect(m_nextButton, &Button::clicked, this, &SCPlayerSettingsVC::pressSave);
    layout->addStretch(1);

    // The back arrow calls pressCancel, which leaves the whole player chain rather than one
    // screen.
    navigationItem()->setLeftBarButtonItems({ BarButtonItem::fixedSpace(0, this),
        ScorecardScreens::backArrow(
            Localization::text(QStringLiteral("253-ButtonBack")), this, [this] { pressCancel(); }) });
}

void SCPlayerSettingsVC::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    // The field is enabled again on every appearance.
    m_playerName->setEnabled(true);
    if (data()) {
        m_playerName->setText(data()->stringProperty(SCRecordKeys::kName));
        // An existing player's name is shown without the typing focus.
        m_playerName->clearFocus();
    } else {
        // A missing record is replaced by a fresh one here, so the later steps always get a record
        // to write into.
        setData(ZRDataItem::create());
        m_playerName->clear();
        // Typing goes into the field at once, framed while the keys are in
        // use.
        KeyboardUse::giveKeys(m_playerName);
    }
}

void SCPlayerSettingsVC::textFieldShouldReturn()
{
    if (data())
        data()->addStringProperty(SCRecordKeys::kName, m_playerName->text());
    m_playerName->clearFocus();
}

void SCPlayerSettingsVC::editNameButton()
{
    m_playerName->setFocus();
}

void SCPlayerSettingsVC::pressCancel()
{
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}

void SCPlayerSettingsVC::pressSave()
{
    // A name of blanks only is no name.
    const QString name = ScorecardScreens::trimmedName(m_playerName->text());
    if (name.isEmpty()) {
        ViewControllerAlerts::showOkAlertWithMessage(
            this, Localization::text(QStringLiteral("77-PlayerFromInput")));
        return;
    }
    // A record can still be missing if Next is pressed before viewWillAppear has run.
    if (!data())
        setData(ZRDataItem::create());
    const ZRDataItem::Ptr record = data();
    record->addStringProperty(SCRecordKeys::kName, name);
    for (const ZRDataItem::Ptr &player : SCRoundDC::sharedInstanceOf().players()) {
        // The record itself is skipped by identity, so saving a player under its own name again is
        // not counted as a duplicate.
        if (player != record && player->stringProperty(SCRecordKeys::kName) == name) {
            ViewControllerAlerts::showOkAlertWithMessage(
                this, Localization::text(QStringLiteral("79-PlayerAlreadyInList")));
            return;
        }
    }
    auto *tees = new SCPlayerDiscountVC;
    tees->setItem(record);
    // With no navigation controller, nothing would own the tee screen, so it is deleted here.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(tees, true);
    else
        delete tees;
}
