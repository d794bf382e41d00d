/*
 * Builds a view with two buttons between stretches, and sends both clicks to OnRuleButtonPressed.
 * That method clears the stored edition choice, then selects kEdition2023 only for rule2019Button.
 * Either way it ends by pushing the rules home for ContentModule::kRules. The app-side work goes
 * through the Actions callbacks. The controller deletes the view itself only when the view has no
 * parent.
 */
#include "SelectRulesViewController.h"

#include "ContentModule.h"
#include "Localization.h"
#include "RulesYearManager.h"

#include <QVBoxLayout>

SelectRulesViewController::SelectRulesViewController(Actions actions, QWidget *parent)
    : m_actions(std::move(actions))
    , m_view(new QWidget(parent))
{
    auto *layout = new QVBoxLayout(m_view);
    m_rule2019Button = new QPushButton(m_view);
    m_rule2019Button->setObjectName(QStringLiteral("rule2019Button"));
    m_currentRuleButton = new QPushButton(QStringLiteral("2019"), m_view);
    m_currentRuleButton->setObjectName(QStringLiteral("currentRuleButton"));
    layout->addStretch();
    layout->addWidget(m_rule2019Button);
    layout->addWidget(m_currentRuleButton);
    layout->addStretch();
    for (QPushButton *button : { m_rule2019Button, m_currentRuleButton }) {
        // The view is the receiver, so these connections end with it. The lambda captures this,
        // which is why the destructor disconnects when the view outlives the controller.
        QObject::connect(
            button, &QPushButton::clicked, m_view, [this, button] { OnRuleButtonPressed(button); });
    }
}

SelectRulesViewController::~SelectRulesViewController()
{
    // m_view is a QPointer, so it reads null once a parent has already deleted the view.
    if (!m_view)
        return;
    // An unparented view belongs to the controller alone.
    if (!m_view->parent()) {
        delete m_view;
        return;
    }
    // The view lives on in its parent: its buttons must no longer call into
    // this controller.
    for (QPushButton *button : { m_rule2019Button, m_currentRuleButton })
        QObject::disconnect(button, &QPushButton::clicked, m_view, nullptr);
}

void SelectRulesViewController::viewDidLoad()
{
    if (m_actions.handleLocalizationForRules2023)
        m_actions.handleLocalizationForRules2023();
}

void SelectRulesViewController::viewWillAppear()
{
    updateLocalizableStrings();
}

void SelectRulesViewController::updateLocalizableStrings()
{
    // The title is the localized version label, a space and "2023".
    m_rule2019Button->setText(QStringLiteral("%1 %2").arg(
        Localization::text(QStringLiteral("2436-LabelVersion")), QStringLiteral("2023")));
}

void SelectRulesViewController::resetRulesSelectionState()
{
    // Runs before every choice, so each press starts from kEdition2019 with the newer-edition flag
    // off.
    if (m_actions.removeObserver)
        m_actions.removeObserver();
    RulesYearManager::rememberNewerEditionChosen(false);
    RulesYearManager::setSelectedRulesYear(RulesYearManager::kEdition2019);
}

void SelectRulesViewController::OnRuleButtonPressed(QPushButton *button)
{
    resetRulesSelectionState();
    // currentRuleButton adds nothing here: the reset state (kEdition2019, flag false) stands as
    // its choice.
    if (button == m_rule2019Button) {
        // prepareCachedFiles runs before the edition switches to kEdition2023.
        if (m_actions.prepareCachedFiles)
            m_actions.prepareCachedFiles();
        RulesYearManager::setSelectedRulesYear(RulesYearManager::kEdition2023);
        RulesYearManager::rememberNewerEditionChosen(true); // stored as "isRule2019" = YES
    }
    // Both buttons end by pushing the rules home.
    if (m_actions.pushRulesHome)
        m_actions.pushRulesHome(ContentModule::kRules);
}
