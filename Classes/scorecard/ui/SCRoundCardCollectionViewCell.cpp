/*
 * Builds one player's score card for one hole: a name line, a row of par, stroke index, maximum
 * and received-strokes labels, a "-" / score / "+" row, and a row of points, score term, net
 * points and over-par. The page sets each text through the setters. The gross lives in m_state,
 * and the step buttons ask m_state for the new value. When a step changes the gross, the card
 * redraws its score button and reports the new gross to the delegate. The score button itself only
 * tells the delegate that it was pressed.
 */
#include "SCRoundCardCollectionViewCell.h"

#include "Button.h"
#include "Fonts.h"
#include "Label.h"
#include "Localization.h"
#include "NumberText.h"
#include "SCRoundDC.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString text(const QString &key)
{
    return Localization::text(key);
}

// "%.0f" as the cards show whole numbers (never "-0").
QString whole(double value)
{
    // Adding 0.0 turns a negative zero into a positive zero before formatting.
    return NumberText::fixed(value + 0.0, 0);
}

} // namespace

SCRoundCardCollectionViewCell::SCRoundCardCollectionViewCell(QWidget *parent)
    : SCPlayerCollectionViewCell(parent)
{
    setObjectName(QStringLiteral("SCRoundCardCollectionViewCell"));
    // The column comes from the base card; the stretches at 370 and 392 share the free height
    // above and below the step row.
    QVBoxLayout *layout = makeContentLayout();

    m_name = makeNameLabel(this, QStringLiteral("#555"));
    m_name->setFixedHeight(30);
    layout->addWidget(m_name);
    layout->addStretch(1);

    auto *facts = new QHBoxLayout;
    m_par = makeLabel(this, QStringLiteral("parLabel"), 14);
    m_hcp = makeLabel(this, QStringLiteral("hcpLabel"), 14);
    m_max = makeLabel(this, QStringLiteral("maxLabel"), 14);
    m_allow = makeLabel(this, QStringLiteral("allowLabel"), 14);
    for (Label *label : { m_par, m_hcp, m_max, m_allow })
        facts->addWidget(label);
    layout->addLayout(facts);

    auto *slider = new QHBoxLayout;
    m_left = makeStepButton(this, QStringLiteral("leftButton"));
    m_left->setTitle(QStringLiteral("-"));
    m_right = makeStepButton(this, QStringLiteral("rightButton"));
    m_right->setTitle(QStringLiteral("+"));
    // The score button takes the stretch factor 1 at 389, so it gets all the row width left over
    // by "-" and "+", and never less than 110.
    m_slider = makeStepButton(this, QStringLiteral("sliderButton"));
    m_slider->setMinimumWidth(110);
    slider->addWidget(m_left);
    slider->addWidget(m_slider, 1);
    slider->addWidget(m_right);
    layout->addLayout(slider);
    layout->addStretch(1);

    auto *results = new QHBoxLayout;
    m_points = makeLabel(this, QStringLiteral("pointsLabel"), 15, true);
    m_pointText = makeLabel(this, QStringLiteral("pointTextLabel"), 15, true);
    m_stfd = makeLabel(this, QStringLiteral("stfdLabel"), 14);
    m_overPar = makeLabel(this, QStringLiteral("overParLabel"), 14);
    for (Label *label : { m_points, m_pointText, m_stfd, m_overPar })
        results->addWidget(label);
    layout->addLayout(results);

    connect(m_left, &Button::clicked, this, &SCRoundCardCollectionViewCell::onLeftButtonPressed);
    connect(m_right, &Button::clicked, this, &SCRoundCardCollectionViewCell::onRightButtonPressed);
    connect(m_slider, &Button::clicked, this, &SCRoundCardCollectionViewCell::onSliderButtonPressed);
}

QList<QWidget *> SCRoundCardCollectionViewCell::tabStops() const
{
    // As they stand: "-", the score (which opens the statistics), "+".
    return { m_left, m_slider, m_right };
}

QWidget *SCRoundCardCollectionViewCell::focusTarget() const
{
    // The page's data source moves focus here when it swaps a card for its other form.
    return m_slider;
}

void SCRoundCardCollectionViewCell::setPlayerViewWithColor(const QColor &color)
{
    m_color = color;
    // The colour is only stored; update() schedules a repaint so it is drawn.
    update();
}

void SCRoundCardCollectionViewCell::setPlayerName(const QString &name)
{
    m_name->setText(name);
}

void SCRoundCardCollectionViewCell::setStfd(qint64 points)
{
    // The total goes in as a whole number, after the localized label.
    m_stfd->setText(
        QStringLiteral("%1 %2").arg(text(QStringLiteral("310-ScorecardlblStfdnetto"))).arg(points));
}

void SCRoundCardCollectionViewCell::setOverPar(double overPar)
{
    const QString label = text(QStringLiteral("311-ScorecardlblUberPar"));
    // The value -9999 shows the label with "--" in place of a number.
    m_overPar->setText(overPar == -9999 ? QStringLiteral("%1 --").arg(label)
                                        : QStringLiteral("%1 %2").arg(label, whole(overPar)));
}

void SCRoundCardCollectionViewCell::setPar(double par)
{
    m_par->setText(QStringLiteral("%1 %2").arg(text(QStringLiteral("99-ScorecardPar")), whole(par)));
    // The par also goes into m_state, next to the gross that setGross fills in; the data source
    // sets it first.
    m_state.setPar(par);
}

void SCRoundCardCollectionViewCell::setHcp(double hcp)
{
    m_hcp->setText(QStringLiteral("%1 %2").arg(text(QStringLiteral("98-ScorecardHcp")), whole(hcp)));
}

void SCRoundCardCollectionViewCell::setMax(double max)
{
    m_max->setText(
        QStringLiteral("%1 %2").arg(text(QStringLiteral("309-ScorecardShortMaximum")), whole(max)));
}

void SCRoundCardCollectionViewCell::setPoints(double points)
{
    // "1 Punkt", "2 Punkte": the word in the form the count asks for.
    m_points->setText(QStringLiteral("%1 %2").arg(
        whole(points), Localization::plural(QStringLiteral("298-ScorecardPunkte"), qint64(points))));
}

void SCRoundCardCollectionViewCell::setShortVorgabe(double strokes)
{
    const QString marks = SCRoundDC::textForVorgabwert(float(strokes));
    const QString label = text(QStringLiteral("308-ScorecardShortVorgabe"));
    // With no marks from SCRoundDC, the label stands alone, without a trailing space.
    m_allow->setText(marks.isEmpty() ? label : QStringLiteral("%1 %2").arg(label, marks));
}

void SCRoundCardCollectionViewCell::setPointText(const QString &term)
{
    m_pointText->setText(term);
}

void SCRoundCardCollectionViewCell::setGross(double gross)
{
    m_state.fill(gross);
    // A gross of exactly 0 shows the slider as struck out, e.g. setGross(0) sets m_struckOut.
    m_struckOut = gross == 0;
    showSlider();
}

QString SCRoundCardCollectionViewCell::sliderText() const
{
    // The text is taken at the slider's current position, with the struck-out flag, and both extra
    // strings left empty.
    return m_state.slider().text(m_state.slider().position(), m_struckOut, QString(), QString());
}

void SCRoundCardCollectionViewCell::showSlider()
{
    m_slider->setTitle(sliderText());
}

void SCRoundCardCollectionViewCell::onLeftButtonPressed()
{
    // If pressLeft returns no value, the card stays as it is and the delegate is not called.
    if (const std::optional<qint64> gross = m_state.pressLeft()) {
        m_struckOut = *gross == 0;
        showSlider();
        if (m_delegate)
            m_delegate->didUpdateRoundCell(this, *gross);
    }
}

void SCRoundCardCollectionViewCell::onRightButtonPressed()
{
    if (const std::optional<qint64> gross = m_state.pressRight()) {
        // A step up never leaves the card struck out.
        m_struckOut = false;
        showSlider();
        if (m_delegate)
            m_delegate->didUpdateRoundCell(this, *gross);
    }
}

void SCRoundCardCollectionViewCell::onSliderButtonPressed()
{
    // The card does not change form itself; the delegate decides what replaces it.
    if (m_delegate)
        m_delegate->didPressOnSliderButton(this);
}
