#pragma once

#include <QColor>
#include <QWidget>

class Button;
class Label;
class QVBoxLayout;

// A player's card on a hole page: the score card or the statistics card.
// Both show the player's name and tee colour; `cardIndex` is the card's
// position on the page. Main thread only.
class SCPlayerCollectionViewCell : public QWidget
{
    Q_OBJECT

public:
    explicit SCPlayerCollectionViewCell(QWidget *parent = nullptr);

    virtual void setPlayerViewWithColor(const QColor &color) { }
    virtual void setPlayerName(const QString &name) { }
    virtual bool isStatisticsCard() const = 0;
    // The card's controls in the order Tab visits them.
    virtual QList<QWidget *> tabStops() const = 0;
    // Where the focus goes when this card takes the place of a card that
    // had it: the score card's score, the statistics card's chosen
    // statistic.
    virtual QWidget *focusTarget() const = 0;

    int cardIndex() const { return m_cardIndex; }
    void setCardIndex(int index) { m_cardIndex = index; }

protected:
    // Helpers for the two cards' looks.
    static Label *makeLabel(QWidget *parent, const QString &name, int pointSize, bool bold = false);
    static Button *makeStepButton(QWidget *parent, const QString &name);
    // The framed name at the top of a card.
    static Label *makeNameLabel(QWidget *parent, const QString &borderColour);
    // The layout the card's content goes in: a block of the height the
    // cards are designed for (the card of three or four players), at the
    // card's top. A taller card (one or two players) keeps that block as it
    // is instead of spreading its buttons over the page.
    QVBoxLayout *makeContentLayout();
    void paintEvent(QPaintEvent *event) override;

    QColor m_color { Qt::white };

private:
    int m_cardIndex = 0;
};
