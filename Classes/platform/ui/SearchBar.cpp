/*
 * Wraps a line edit and a cancel button, hidden at first, in a fixed-height tinted strip, and
 * forwards their actions to an optional, unowned delegate. Return in the field goes through
 * clickSearchButton and a cancel click through clickCancelButton, so tests reach the same delegate
 * calls. Text changes reach the delegate only from the user's own typing, because QLineEdit emits
 * textEdited for user edits and not for setText. The responder methods move keyboard focus to and
 * from the inner field.
 */
#include "SearchBar.h"

#include "Fonts.h"
#include "Localization.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

SearchBar::SearchBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    // The Window colour that setBarTintColor puts in the palette is painted only because auto-fill
    // is on.
    setAutoFillBackground(true);
    setBarTintColor(QColor(201, 201, 206));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 7, 8, 7);
    m_field = new QLineEdit(this);
    m_field->setFont(Fonts::system(15));
    m_field->setClearButtonEnabled(true);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border-radius: 6px; padding: 2px 6px; }"));
    m_cancel = new QPushButton(Localization::text(QStringLiteral("Cancel")), this);
    m_cancel->setFlat(true);
    m_cancel->setFont(Fonts::system(15));
    // Stays hidden until setShowsCancelButton(true).
    m_cancel->hide();
    layout->addWidget(m_field, 1);
    layout->addWidget(m_cancel);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchBar::clickSearchButton);
    connect(m_cancel, &QPushButton::clicked, this, &SearchBar::clickCancelButton);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_delegate)
            m_delegate->searchBarTextDidChange(this, text);
    });
}

QString SearchBar::text() const
{
    return m_field->text();
}

void SearchBar::setText(const QString &text)
{
    m_field->setText(text);
}

void SearchBar::setPlaceholder(const QString &text)
{
    m_field->setPlaceholderText(text);
}

void SearchBar::setShowsCancelButton(bool shows)
{
    m_showsCancel = shows;
    m_cancel->setVisible(shows);
}

void SearchBar::setBarTintColor(const QColor &color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

bool SearchBar::becomeFirstResponder()
{
    m_field->setFocus(Qt::OtherFocusReason);
    // Returns true without checking whether the field actually took focus.
    return true;
}

void SearchBar::resignFirstResponder()
{
    m_field->clearFocus();
}

bool SearchBar::isFirstResponder() const
{
    return m_field->hasFocus();
}

void SearchBar::clickSearchButton()
{
    if (m_delegate)
        m_delegate->searchBarSearchButtonClicked(this);
}

void SearchBar::clickCancelButton()
{
    if (m_delegate)
        m_delegate->searchBarCancelButtonClicked(this);
}
