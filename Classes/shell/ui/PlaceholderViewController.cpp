/*
 * Stands in for a module's missing screen: its title, bold and centred, on a white page. The view
 * is built only when loadView runs, and the label then follows later title changes.
 */
#include "PlaceholderViewController.h"

#include "Fonts.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderViewController::PlaceholderViewController(const QString &interfaceName, QObject *parent)
    : AppViewController(parent)
    , m_interfaceName(interfaceName)
{ }

void PlaceholderViewController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(m_interfaceName);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    auto *layout = new QVBoxLayout(view);
    // Plain text, so a title holding markup characters shows them literally.
    m_label = new QLabel(title(), view);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 20));
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    setView(view);
}

// Before loadView m_label is null and nothing happens; loadView then reads the current title.
void PlaceholderViewController::titleDidChange()
{
    if (m_label)
        m_label->setText(title());
}
