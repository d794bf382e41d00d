#pragma once

#include "AppViewController.h"

class Button;
class Label;
class QLineEdit;

// The name entry: the player's name, refused when empty (only blanks count
// as empty) or when another player of the round already has it, then on to
// the tee choice. Works on the record given with setData (a listed player,
// or one made from a contact or a favourite), or on a new record. Main
// thread only.
class SCPlayerSettingsVC : public AppViewController
{
    Q_OBJECT

public:
    explicit SCPlayerSettingsVC(QObject *parent = nullptr);

    void pressSave();
    // Return presses Next, wherever the focus is on the screen.
    bool confirmByKey() override
    {
        pressSave();
        return true;
    }
    void pressCancel();
    // The Return key: keeps the text as typed in the record's name.
    void textFieldShouldReturn();
    void editNameButton();

    QLineEdit *playerName() const { return m_playerName; }
    Button *nextButton() const { return m_nextButton; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QLineEdit *m_playerName = nullptr;
    Label *m_nameLabel = nullptr;
    Button *m_nameButton = nullptr;
    Button *m_nextButton = nullptr;
};
