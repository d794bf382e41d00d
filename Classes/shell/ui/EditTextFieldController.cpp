/*
 * A screen with a single line edit for one value. The `Target` functions read the starting text
 * and take the result back. The view is built on demand; `textField` forces it, so the field
 * exists before it is returned.
 */
#include "EditTextFieldController.h"

#include "BarButtonItem.h"
#include "Fonts.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"

#include <QLineEdit>
#include <QVBoxLayout>

EditTextFieldController::EditTextFieldController(QObject *parent)
    : ViewController(parent)
{ }

void EditTextFieldController::loadView()
{
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    m_field = new QLineEdit(view);
    m_field->setObjectName(QStringLiteral("textField"));
    m_field->setFont(Fonts::system(17));
    layout->addWidget(m_field);
    layout->addStretch(1);
    setView(view);
}

QLineEdit *EditTextFieldController::textField()
{
    // Called only for its side effect: it loads the view so `m_field` is never null here.
    view();
    return m_field;
}

void EditTextFieldController::viewDidLoad()
{
    auto *save = new BarButtonItem(
        Localization::text(QStringLiteral("132-ButtonSAVE")), [this] { this->save(); }, this);
    navigationItem()->setLeftBarButtonItem(save);
    // The field starts empty when the target has no read function.
    if (m_target.value)
        m_field->setText(m_target.value(m_key));
    m_field->setFocus();
}

void EditTextFieldController::viewWillAppear(bool)
{
    m_field->setFocus();
}

void EditTextFieldController::viewWillDisappear(bool)
{
    m_field->clearFocus();
}

void EditTextFieldController::save()
{
    // The target and key are copied into locals before the pop. The write-back after it then does
    // not depend on this object's members.
    const QString text = textField()->text();
    const Target target = m_target;
    const QString key = m_key;
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
    // The write-back runs before the target's save, and each step is skipped when its function is
    // empty.
    if (target.setValue)
        target.setValue(key, text);
    if (target.save)
        target.save();
}
