#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

// The screen on which the user picks the rule edition: two buttons. The
// outlet named rule2019Button is the 2023 button (its title is the version
// label and "2023"); currentRuleButton chooses the 2019 edition.
//
// What the choice sets in motion belongs to other parts of the app, which
// the screen reaches through its Actions; an action left empty is skipped.
class SelectRulesViewController
{
public:
    struct Actions
    {
        // Chooses the translation locale for the 2023 rule texts.
        std::function<void()> handleLocalizationForRules2023;
        // Stops following the 2023 locations of the realtime database.
        std::function<void()> removeObserver;
        // Prepares the packaged rule pictures.
        std::function<void()> prepareCachedFiles;
        // Creates the rules home screen for a content module and pushes it
        // (animated).
        std::function<void(int module)> pushRulesHome;
    };

    explicit SelectRulesViewController(Actions actions, QWidget *parent = nullptr);
    ~SelectRulesViewController();

    QWidget *view() const { return m_view; }
    QPushButton *rule2019Button() const { return m_rule2019Button; }
    QPushButton *currentRuleButton() const { return m_currentRuleButton; }

    void viewDidLoad();
    void viewWillAppear();
    void updateLocalizableStrings();
    void OnRuleButtonPressed(QPushButton *button);

private:
    void resetRulesSelectionState();

    Actions m_actions;
    QPointer<QWidget> m_view;
    QPushButton *m_rule2019Button = nullptr;
    QPushButton *m_currentRuleButton = nullptr;
};
