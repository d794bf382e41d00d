#pragma once

#include "SCRoundCardCollectionViewCell.h"
#include "SCStatCardCollectionViewCell.h"
#include "ZRDataItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QVBoxLayout;
class QWidget;

// The cards of one hole page: one per player in list order, each a score
// card or, after its slider button, a statistics card until its OK. Every
// change goes into the round at once and the card's texts follow. Which
// cards show statistics, and which statistic, lives here and is lost when
// the page is rebuilt. Main thread only.
class SCRoundDataSource : public QObject,
                          public SCRoundCardCollectionViewCellDelegate,
                          public SCStatCardCollectionViewCellDelegate
{
    Q_OBJECT

public:
    // Builds the cards of `holeNumber` into `container`, an empty page whose
    // child it becomes (the page and its cards go together).
    SCRoundDataSource(QWidget *container, qint64 holeNumber);

    qint64 holeNumber() const { return m_holeNumber; }
    int numberOfCards() const { return int(m_players.size()); }
    SCPlayerCollectionViewCell *card(int index) const;
    // The height of a card for the page's height: the whole page for one
    // player, half for two, 210 for three or four.
    static int cardHeight(int players, int pageHeight);
    void layoutCards(int pageHeight);
    // The stored value of a statistic of the card's player on this hole.
    qint64 getValueOfSliderWith(int statistic, int cardIndex) const;
    // Every card's controls, card by card, in the order Tab visits them.
    QList<QWidget *> tabStops() const;

    void didUpdateRoundCell(SCRoundCardCollectionViewCell *cell, qint64 gross) override;
    void didPressOnSliderButton(SCPlayerCollectionViewCell *cell) override;
    void didPressOnOkButton(SCStatCardCollectionViewCell *cell) override;
    void didUpdateSliderValueForCell(
        SCStatCardCollectionViewCell *cell, qint64 value, int statistic) override;
    void didChangeSliderForCell(SCStatCardCollectionViewCell *cell, int statistic) override;

Q_SIGNALS:
    // A card was replaced by the other form: the Tab order is to be set
    // again.
    void cardReplaced();

private:
    qint64 playerIndex(int cardIndex) const;
    void reloadCard(int cardIndex);
    void fillScoreCard(SCRoundCardCollectionViewCell *card, int cardIndex);
    void updateContent(SCRoundCardCollectionViewCell *card, int cardIndex);
    void fillStatCard(SCStatCardCollectionViewCell *card, int cardIndex);

    QPointer<QWidget> m_container;
    QVBoxLayout *m_layout = nullptr;
    qint64 m_holeNumber = 0;
    ZRDataItem::List m_players;
    QList<QPointer<SCPlayerCollectionViewCell>> m_cards;
    QSet<int> m_statCards;
    QHash<int, int> m_sliderTypes;
    int m_cardHeight = 210;
};
