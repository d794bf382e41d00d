/*
 * Builds and keeps the cards of one hole page inside a vertical layout on the container. The
 * players come from SCRoundDC once, at construction, so the card order is fixed for the page's
 * life. The object acts as delegate for both card kinds: score changes and statistic changes go
 * straight into SCRoundDC, and reloadCard either refills a card in place or replaces it with the
 * other form. When a card is replaced, it passes on focus and emits cardReplaced. m_statCards and
 * m_sliderTypes, keyed by card index, decide which form and which statistic each card shows.
 */
#include "SCRoundDataSource.h"

#include "Button.h"
#include "Localization.h"
#include "NumberText.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

// Used for every page with three or more players.
constexpr int kManyPlayersCardHeight = 210;

} // namespace

SCRoundDataSource::SCRoundDataSource(QWidget *container, qint64 holeNumber)
    : QObject(container)
    , m_container(container)
    , m_holeNumber(holeNumber)
    , m_players(SCRoundDC::sharedInstanceOf().playersSortedWithIndex())
{
    m_layout = new QVBoxLayout(container);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    for (int i = 0; i < int(m_players.size()); ++i) {
        // A null slot goes in first, so reloadCard passes its bounds check and takes the insert
        // path at 720.
        m_cards.append(nullptr);
        reloadCard(i);
    }
    // The stretch goes after the cards, so they sit at the top.
    m_layout->addStretch(1);
}

SCPlayerCollectionViewCell *SCRoundDataSource::card(int index) const
{
    // Gives null for an index out of range, or when the card's QPointer has been cleared.
    return index >= 0 && index < m_cards.size() ? m_cards.at(index).data() : nullptr;
}

// Example: with a page 600 high, one player gets 600, two get 300 each, and three or more get 210
// each.
int SCRoundDataSource::cardHeight(int players, int pageHeight)
{
    if (players <= 1)
        return pageHeight;
    if (players == 2)
        return pageHeight / 2;
    return kManyPlayersCardHeight;
}

void SCRoundDataSource::layoutCards(int pageHeight)
{
    // The height is kept so that cards built later by reloadCard get it at 701.
    m_cardHeight = cardHeight(int(m_players.size()), pageHeight);
    for (const QPointer<SCPlayerCollectionViewCell> &card : m_cards) {
        if (card)
            card->setFixedHeight(m_cardHeight);
    }
}

qint64 SCRoundDataSource::playerIndex(int cardIndex) const
{
    if (cardIndex < 0 || cardIndex >= int(m_players.size()))
        return -1;
    // Maps a card position to the player's stored index, which is what SCRoundDC is asked with; -1
    // when out of range.
    return m_players.at(size_t(cardIndex))->integerProperty(SCRecordKeys::kIndex);
}

void SCRoundDataSource::reloadCard(int cardIndex)
{
    // Does nothing once the container is gone.
    if (!m_container || cardIndex < 0 || cardIndex >= m_cards.size())
        return;
    SCPlayerCollectionViewCell *old = m_cards.at(cardIndex);
    const bool wantStatistics = m_statCards.contains(cardIndex);
    // A card that keeps its form is filled again in place (the statistics
    // card keeps its yes/no toggle, as a reused card does).
    if (old && old->isStatisticsCard() == wantStatistics) {
        if (wantStatistics)
            fillStatCard(static_cast<SCStatCardCollectionViewCell *>(old), cardIndex);
        else
            fillScoreCard(static_cast<SCRoundCardCollectionViewCell *>(old), cardIndex);
        return;
    }
    SCPlayerCollectionViewCell *card = nullptr;
    if (wantStatistics) {
        auto *stat = new SCStatCardCollectionViewCell(m_container);
        stat->setDelegate(this);
        fillStatCard(stat, cardIndex);
        card = stat;
    } else {
        auto *score = new SCRoundCardCollectionViewCell(m_container);
        score->setDelegate(this);
        fillScoreCard(score, cardIndex);
        card = score;
    }
    // setCardIndex is also called inside fill*, but delegate calls read it back, so it is set here
    // as well.
    card->setCardIndex(cardIndex);
    card->setFixedHeight(m_cardHeight);
    if (old) {
        // The focus of the card that goes passes to its successor, with
        // its mark when the keyboard brought it.
        QWidget *focus = QApplication::focusWidget();
        // Focus is checked before the swap, while the old card still holds the focus widget.
        const bool hadFocus = focus && old->isAncestorOf(focus);
        const auto *button = qobject_cast<const Button *>(focus);
        const Qt::FocusReason reason
            = button && button->showsFocusMark() ? Qt::TabFocusReason : Qt::OtherFocusReason;
        // replaceWidget keeps the old card's position in the layout.
        m_layout->replaceWidget(old, card);
        card->show();
        m_cards[cardIndex] = card;
        if (hadFocus && card->focusTarget())
            card->focusTarget()->setFocus(reason);
        old->hide();
        // deleteLater is used because this path runs from the old card's own button handler
        // (slider or OK), which is still on the stack.
        old->deleteLater();
        Q_EMIT cardReplaced();
        return;
    }
    // On the first build the cards are inserted in index order, ahead of the stretch.
    m_layout->insertWidget(cardIndex, card);
    card->show();
    m_cards[cardIndex] = card;
}

QList<QWidget *> SCRoundDataSource::tabStops() const
{
    QList<QWidget *> stops;
    for (const QPointer<SCPlayerCollectionViewCell> &card : m_cards) {
        if (card)
            stops += card->tabStops();
    }
    return stops;
}

void SCRoundDataSource::fillScoreCard(SCRoundCardCollectionViewCell *card, int cardIndex)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const qint64 player = playerIndex(cardIndex);
    const ZRDataItem::Ptr record = m_players.at(size_t(cardIndex));
    card->setCardIndex(cardIndex);
    card->setPlayerViewWithColor(round.deductionColorForPlayerWithIndex(player));
    card->setPlayerIndex(player);
    // Hole numbers start at 1 and SCRoundDC indices at 0, e.g. hole 1 is index 0.
    card->setHoleIndex(m_holeNumber - 1);
    updateContent(card, cardIndex);
    const SCHoleScore score = round.pointsForPlayerAtIndex(player, m_holeNumber - 1);
    // The texts, par included, are set before the gross.
    card->setGross(score.bruttoschlag);
    // E.g. "Anna(12.3/14)": the name, the handicap to one decimal, and the playing handicap as a
    // whole number.
    card->setPlayerName(QStringLiteral("%1(%2/%3)")
                            .arg(record->stringProperty(SCRecordKeys::kName),
                                NumberText::fixed(record->doubleProperty(SCRecordKeys::kHandicap), 1),
                                NumberText::fixed(score.playingHcp + 0.0, 0)));
}

void SCRoundDataSource::updateContent(SCRoundCardCollectionViewCell *card, int cardIndex)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const qint64 player = playerIndex(cardIndex);
    const SCHoleScore score = round.pointsForPlayerAtIndex(player, m_holeNumber - 1);
    // The round's total is cut to a whole number for the net points label.
    card->setStfd(qint64(round.getTotalPointsForPlayerAtIndex(player)));
    card->setOverPar(score.overParSum);
    card->setPar(score.par);
    card->setHcp(score.hcp);
    card->setMax(score.max);
    card->setPoints(score.point);
    card->setShortVorgabe(score.vorgabewert);
    card->setPointText(round.pointTextForPlayerAtIndex(player, m_holeNumber - 1));
}

qint64 SCRoundDataSource::getValueOfSliderWith(int statistic, int cardIndex) const
{
    const SCHoleScore score
        = SCRoundDC::sharedInstanceOf().pointsForPlayerAtIndex(playerIndex(cardIndex), m_holeNumber - 1);
    // Statistic 0 is fairway, 1 is green, 2 is penalty and 3 is putts; any other number gives 0.
    switch (statistic) {
    case 0:
        return score.fairway;
    case 1:
        return score.grun;
    case 2:
        return score.strafe;
    case 3:
        return score.putts;
    default:
        return 0;
    }
}

void SCRoundDataSource::fillStatCard(SCStatCardCollectionViewCell *card, int cardIndex)
{
    const ZRDataItem::Ptr record = m_players.at(size_t(cardIndex));
    card->setCardIndex(cardIndex);
    card->setPlayerViewWithColor(
        SCRoundDC::sharedInstanceOf().deductionColorForPlayerWithIndex(playerIndex(cardIndex)));
    // A card with no chosen statistic shows statistic 0.
    const int statistic = m_sliderTypes.value(cardIndex, 0);
    card->setInitialSlidersValue(getValueOfSliderWith(statistic, cardIndex), statistic);
    card->setPlayerName(QStringLiteral("%1 %2").arg(Localization::text(QStringLiteral("553-TextUserTitle")),
        record->stringProperty(SCRecordKeys::kName)));
}

void SCRoundDataSource::didUpdateRoundCell(SCRoundCardCollectionViewCell *cell, qint64 gross)
{
    const int cardIndex = cell->cardIndex();
    // The round is changed first, then the card's texts are read back from it; the score button
    // already shows the new gross.
    SCRoundDC::sharedInstanceOf().changeBruttoValue(gross, playerIndex(cardIndex), m_holeNumber - 1);
    updateContent(cell, cardIndex);
}

void SCRoundDataSource::didPressOnSliderButton(SCPlayerCollectionViewCell *cell)
{
    // The card index is marked, so reloadCard finds a score card where a statistics card is wanted
    // and replaces it.
    m_statCards.insert(cell->cardIndex());
    reloadCard(cell->cardIndex());
}

void SCRoundDataSource::didPressOnOkButton(SCStatCardCollectionViewCell *cell)
{
    // Unmarking the card makes reloadCard build a new score card, filled from the round.
    m_statCards.remove(cell->cardIndex());
    reloadCard(cell->cardIndex());
}

void SCRoundDataSource::didUpdateSliderValueForCell(
    SCStatCardCollectionViewCell *cell, qint64 value, int statistic)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const qint64 player = playerIndex(cell->cardIndex());
    // Statistics 0 and 1 are stored as given; the others are stored as value - 1, e.g. a slider
    // value of 3 stores 2.
    if (statistic == 0 || statistic == 1)
        round.changeStatBoolValue(value, player, m_holeNumber - 1, statistic);
    else
        round.changeStatCountValue(value - 1, player, m_holeNumber - 1, statistic);
}

void SCRoundDataSource::didChangeSliderForCell(SCStatCardCollectionViewCell *cell, int statistic)
{
    // The card is still marked as statistics, so reloadCard refills it in place with the newly
    // chosen statistic.
    m_sliderTypes.insert(cell->cardIndex(), statistic);
    reloadCard(cell->cardIndex());
}
