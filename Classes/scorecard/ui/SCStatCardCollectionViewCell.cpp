/*
 * Builds the statistics card for one player on one hole and keeps its buttons and slider label in
 * step with the SCStatCardState it owns. Setters coming from the page (setInitialSlidersValue,
 * setSelectedSliderTypeButtonWithIndex) change the state and redraw without telling the delegate.
 * User presses go through the on...Pressed handlers, which change the state, redraw and then
 * report to the delegate. showChoice redraws everything that depends on the chosen statistic, and
 * showSlider redraws the current value; each change calls whichever of the two it affects.
 */
#include "SCStatCardCollectionViewCell.h"

#include "Button.h"
#include "Fonts.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Button order is the statistic index: button s shows key s, so the index passed to the state, the
// delegate and statisticButton all agree.
const QStringList kStatisticKeys = { QStringLiteral("437-TextFairway"), QStringLiteral("438-TextGrun"),
    QStringLiteral("439-TextStrafe"), QStringLiteral("440-TextPutts") };

} // namespace

SCStatCardCollectionViewCell::SCStatCardCollectionViewCell(QWidget *parent)
    : SCPlayerCollectionViewCell(parent)
{
    setObjectName(QStringLiteral("SCStatCardCollectionViewCell"));
    QVBoxLayout *layout = makeContentLayout();
    m_name = makeNameLabel(this, QStringLiteral("black"));
    m_name->setFixedHeight(30);
    layout->addWidget(m_name);
    layout->addStretch(1);

    auto *choices = new QHBoxLayout;
    // Each lambda captures its own s, so a press reports that button's index rather than the
    // loop's final value.
    for (int s = 0; s < 4; ++s) {
        auto *button = new Button(this);
        button->setObjectName(QStringLiteral("statButton%1").arg(s));
        button->setTitle(Localization::text(kStatisticKeys.at(s)));
        button->setTitleColor(Qt::black);
        // The selected state gets a white title because showChoice gives the chosen button a dark
        // background.
        button->setTitleColor(Qt::white, Button::Selected);
        button->setBackgroundColor(QColor(255, 255, 255, 200));
        button->setFont(Fonts::system(13));
        button->setMinimumHeight(30);
        connect(button, &Button::clicked, this, [this, s] { onStatisticButtonPressed(s); });
        choices->addWidget(button);
        m_statButtons.append(button);
    }
    m_quick = new Button(this);
    m_quick->setObjectName(QStringLiteral("quickSelectionButton"));
    m_quick->setFixedSize(30, 30);
    // The quick button does not store a choice of its own; each press moves on to the state's next
    // statistic.
    connect(m_quick, &Button::clicked, this, &SCStatCardCollectionViewCell::onQuickSelectionButtonPressed);
    choices->addWidget(m_quick);
    layout->addLayout(choices);

    auto *slider = new QHBoxLayout;
    m_left = makeStepButton(this, QStringLiteral("leftButton"));
    m_right = makeStepButton(this, QStringLiteral("rightButton"));
    m_slider = makeLabel(this, QStringLiteral("statSlider"), 30, true);
    m_slider->setMinimumWidth(90);
    m_sliderPicture = new ImageView(this);
    m_sliderPicture->setObjectName(QStringLiteral("statSliderPicture"));
    m_sliderPicture->setFixedSize(30, 30);
    m_ok = makeStepButton(this, QStringLiteral("okButton"));
    m_ok->setTitle(Localization::text(QStringLiteral("275-OK")));
    m_ok->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 30));
    slider->addWidget(m_left);
    slider->addWidget(m_sliderPicture);
    slider->addWidget(m_slider, 1);
    slider->addWidget(m_right);
    slider->addWidget(m_ok);
    layout->addLayout(slider);

    connect(m_left, &Button::clicked, this, &SCStatCardCollectionViewCell::onLeftButtonPressed);
    connect(m_right, &Button::clicked, this, &SCStatCardCollectionViewCell::onRightButtonPressed);
    connect(m_ok, &Button::clicked, this, &SCStatCardCollectionViewCell::onOkButtonPressed);
    // Both redraws run once here so the buttons and label match the state before any stored value
    // arrives.
    showChoice();
    showSlider();
}

QList<QWidget *> SCStatCardCollectionViewCell::tabStops() const
{
    // Tab order: the four statistic buttons by index, then quick, left, right and OK.
    QList<QWidget *> stops(m_statButtons.begin(), m_statButtons.end());
    stops << m_quick << m_left << m_right << m_ok;
    return stops;
}

QWidget *SCStatCardCollectionViewCell::focusTarget() const
{
    // QList::value returns nullptr for an index outside 0..3, so an out-of-range statistic gives
    // no focus target instead of failing.
    return m_statButtons.value(m_state.statistic());
}

void SCStatCardCollectionViewCell::setPlayerViewWithColor(const QColor &color)
{
    m_color = color;
    update();
}

void SCStatCardCollectionViewCell::setPlayerName(const QString &name)
{
    m_name->setText(name);
}

void SCStatCardCollectionViewCell::setInitialSlidersValue(qint64 value, int statistic)
{
    // Both redraws are needed because filling can change the chosen statistic as well as the
    // value.
    m_state.fill(value, statistic);
    showChoice();
    showSlider();
}

void SCStatCardCollectionViewCell::setSelectedSliderTypeButtonWithIndex(int statistic)
{
    // Only the choice is redrawn here, and the delegate is not told, unlike
    // onStatisticButtonPressed.
    m_state.choose(statistic);
    showChoice();
}

void SCStatCardCollectionViewCell::showChoice()
{
    const int chosen = m_state.statistic();
    for (int s = 0; s < m_statButtons.size(); ++s) {
        // The chosen button gets the same dark blue that styleScreen uses for the screen
        // background; the others stay translucent white.
        m_statButtons.at(s)->setSelected(s == chosen);
        m_statButtons.at(s)->setBackgroundColor(
            s == chosen ? QColor(0x1E, 0x36, 0x51) : QColor(255, 255, 255, 200));
    }
    // The picture follows the chosen index, for example "quickSelectionButton_2" when statistic 2
    // is chosen.
    m_quick->setImage(Image::named(QStringLiteral("quickSelectionButton_%1").arg(chosen)));
    // Count statistics step with minus and plus; yes/no statistics answer with the localised Yes
    // and No, in a smaller font so the words fit.
    if (m_state.isCountStatistic()) {
        m_left->setTitle(QStringLiteral("-"));
        m_right->setTitle(QStringLiteral("+"));
        m_left->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 37));
        m_right->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 37));
    } else {
        m_left->setTitle(Localization::text(QStringLiteral("276-TextYes")));
        m_right->setTitle(Localization::text(QStringLiteral("277-TextNo")));
        m_left->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 20));
        m_right->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 20));
    }
}

QString SCStatCardCollectionViewCell::sliderText() const
{
    return m_state.slider().text(m_state.slider().position(), false,
        Localization::text(QStringLiteral("276-TextYes")), Localization::text(QStringLiteral("277-TextNo")));
}

QString SCStatCardCollectionViewCell::sliderPictureName() const
{
    const SCCardSlider &slider = m_state.slider();
    // Only a yes/no slider has a picture: position 1 shows the yes image, position 2 the no image,
    // and any other position shows nothing.
    if (slider.type() != SCCardSlider::YesNo)
        return {};
    switch (slider.position()) {
    case 1:
        return QStringLiteral("imgYes");
    case 2:
        return QStringLiteral("imgNO");
    default:
        return {};
    }
}

void SCStatCardCollectionViewCell::showSlider()
{
    m_slider->setText(sliderText());
    const QString picture = sliderPictureName();
    // An empty name clears the image and hides the view, so no empty frame is left beside the
    // label.
    m_sliderPicture->setImage(picture.isEmpty() ? QPixmap() : Image::named(picture));
    m_sliderPicture->setVisible(!picture.isEmpty());
}

void SCStatCardCollectionViewCell::onStatisticButtonPressed(int statistic)
{
    // The state changes and is redrawn first, so the delegate sees the cell already showing the
    // new statistic; with no delegate the press still takes effect.
    m_state.choose(statistic);
    showChoice();
    if (m_delegate)
        m_delegate->didChangeSliderForCell(this, statistic);
}

void SCStatCardCollectionViewCell::onQuickSelectionButtonPressed()
{
    // Going through the normal press handler means the delegate is told about quick selections
    // too.
    onStatisticButtonPressed(m_state.nextStatistic());
}

void SCStatCardCollectionViewCell::onLeftButtonPressed()
{
    // An empty optional means the press changed nothing, so there is neither a redraw nor a
    // delegate call; otherwise the new value is reported with the statistic it belongs to.
    if (const std::optional<qint64> value = m_state.pressLeft()) {
        showSlider();
        if (m_delegate)
            m_delegate->didUpdateSliderValueForCell(this, *value, m_state.statistic());
    }
}

void SCStatCardCollectionViewCell::onRightButtonPressed()
{
    if (const std::optional<qint64> value = m_state.pressRight()) {
        showSlider();
        if (m_delegate)
            m_delegate->didUpdateSliderValueForCell(this, *value, m_state.statistic());
    }
}

void SCStatCardCollectionViewCell::onOkButtonPressed()
{
    // OK changes no state; the page decides what happens next.
    if (m_delegate)
        m_delegate->didPressOnOkButton(this);
}
