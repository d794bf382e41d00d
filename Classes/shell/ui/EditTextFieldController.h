#pragma once

#include "ViewController.h"

#include <functional>

class QLineEdit;

// A one-field editor: the field shows the target's value for the key and
// takes the keyboard; "save" (at the left of the bar) pops the screen,
// writes the text back to the target and lets the target save. The target
// is given as functions reading and writing the value. Portrait only. Main
// thread only.
class EditTextFieldController : public ViewController
{
    Q_OBJECT

public:
    struct Target
    {
        std::function<QString(const QString &key)> value;
        std::function<void(const QString &key, const QString &text)> setValue;
        // Empty when the target has nothing to save.
        std::function<void()> save;
    };

    explicit EditTextFieldController(QObject *parent = nullptr);

    void setTarget(Target target) { m_target = std::move(target); }
    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    QLineEdit *textField();
    void save();
    unsigned supportedOrientations() const { return 2; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    Target m_target;
    QString m_key;
    QLineEdit *m_field = nullptr;
};
