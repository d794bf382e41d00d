/*
 * Base widget for a player's card. It paints the tee colour held in the protected m_color as a
 * rounded, framed background. It also offers static factories for labels, step buttons and the
 * framed name, and makeContentLayout, which a card calls to get the capped block its content goes
 * in. The virtual setters here do nothing; the cards override them.
 */
#include "SCPlayerCollectionViewCell.h"

#include "Button.h"
#include "Fonts.h"
#include "Label.h"

#include <QPainter>
#include <QVBoxLayout>

SCPlayerCollectionViewCell::SCPlayerCollectionViewCell(QWidget *parent)
    : QWidget(parent)
{ }

Label *SCPlayerCollectionViewCell::makeLabel(QWidget *parent, const QString &name, int pointSize, bool bold)
{
    auto *label = new Label(parent);
    label->setObjectName(name);
    label->setFont(bold ? Fonts::boldSystem(pointSize) : Fonts::system(pointSize));
    // A transparent background lets the tee colour painted by paintEvent show around the text.
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

Button *SCPlayerCollectionViewCell::makeStepButton(QWidget *parent, const QString &name)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    button->setTitleColor(Qt::black);
    // Alpha 200 of 255 keeps the button mostly white while still letting the tee colour tint it.
    button->setBackgroundColor(QColor(255, 255, 255, 200));
    button->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 37));
    button->setMinimumSize(64, 56);
    return button;
}

Label *SCPlayerCollectionViewCell::makeNameLabel(QWidget *parent, const QString &borderColour)
{
    Label *name = makeLabel(parent, QStringLiteral("playerNameLabel"), 15, true);
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This style sheet replaces the one makeLabel set, which is why the text colour appears again.
    // borderColour can be any colour string the style sheet accepts.
    name->setStyleSheet(
        QStringLiteral("color: black; background: rgba(255,255,255,200); border: 1.5px solid %1; "
                       "border-radius: 3px; padding: 2px 6px;")
            .arg(borderColour));
    return name;
}

QVBoxLayout *SCPlayerCollectionViewCell::makeContentLayout()
{
    // As high as a card of three or four players.
    constexpr int kDesignHeight = 210;
    // The layout is installed on the card itself. Qt lets a widget have only one layout, so a card
    // calls this once.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("cardContent"));
    // The block grows with its stretch factor of 1 only up to 210 px. Past that cap, the trailing
    // stretch takes the spare height, so the block stays at the card's top.
    block->setMaximumHeight(kDesignHeight);
    outer->addWidget(block, 1);
    outer->addStretch(0);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    return layout;
}

void SCPlayerCollectionViewCell::paintEvent(QPaintEvent *)
{
    // The tee colour behind the card, with a dark frame.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1.5));
    painter.setBrush(m_color);
    // The 2 px inset keeps the 1.5 px frame inside the widget, so its outer half is not clipped at
    // the edges. The corners have a 3 px radius.
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 3, 3);
}
