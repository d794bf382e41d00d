/*
 * A placeholder screen whose title and centred label both come from one localization key. The
 * object name and the view's name are both the given name.
 */
#include "StandInScreen.h"

#include "Label.h"
#include "Localization.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

StandInScreen::StandInScreen(const QString &name, const QString &titleKey, QObject *parent)
    : ViewController(parent)
    , m_name(name)
    , m_titleKey(titleKey)
{
    setObjectName(name);
    // The title exists from construction, before any view is loaded.
    setTitle(Localization::text(titleKey));
}

void StandInScreen::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(m_name);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    // Label text in a dark blue on the white page.
    palette.setColor(QPalette::WindowText, QColor(30, 54, 81));
    view->setPalette(palette);
    auto *layout = new QVBoxLayout(view);
    auto *label = new Label(Localization::text(m_titleKey), view);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    setView(view);
}
