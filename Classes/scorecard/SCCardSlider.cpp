/*
 * Models the card sliders as plain values. SCCardSlider holds a type, the texts and one position;
 * only show() moves it, and only within count(). SCScoreCardState and SCStatCardState each own one
 * slider and turn button presses into the value to report, or nullopt when nothing changes.
 * Position 0 is "--". On count sliders, position p shows the value p - 1.
 */
#include "SCCardSlider.h"

namespace {

constexpr int kCountPositions = 22;
constexpr int kYesNoPositions = 3;

} // namespace

SCCardSlider::SCCardSlider(Type type)
    : m_type(type)
{
    // Gross gets 22 texts; the other types get 23, because they include "0". count() still limits
    // every count slider to positions 0 to 21.
    m_texts << QStringLiteral("--");
    for (int n = type == Gross ? 1 : 0; n <= 20; ++n)
        m_texts << QString::number(n);
    m_texts << QStringLiteral(" ");
}

int SCCardSlider::count() const
{
    return m_type == YesNo ? kYesNoPositions : kCountPositions;
}

void SCCardSlider::show(int position)
{
    // A position outside 0 to count() - 1 is ignored and the slider keeps its place.
    if (position >= 0 && position < count())
        m_position = position;
}

int SCCardSlider::positionForValue(Type type, qint64 value)
{
    if (type == YesNo)
        return value == 1 ? 1 : value == 0 ? 2 : 0;
    return value > 0 && value < kCountPositions ? int(value) : 0;
}

QString SCCardSlider::text(int position, bool struckOut, const QString &yes, const QString &no) const
{
    // A struck-out gross shows "X" before any range check.
    if (m_type == Gross && struckOut)
        return QStringLiteral("X");
    if (m_type == YesNo)
        return position == 1 ? yes : position == 2 ? no : QStringLiteral("--");
    return position >= 0 && position < m_texts.size() ? m_texts.at(position) : QString();
}

SCScoreCardState::SCScoreCardState()
    : m_slider(SCCardSlider::Gross)
{ }

void SCScoreCardState::fill(double gross)
{
    m_undefined = gross < 0;
    // Resetting to 0 first means a gross outside 1 to 21 (for example 30) shows "--" instead of
    // the previous position. A gross of 4.7 shows 4.
    m_slider.show(0);
    if (!m_undefined)
        m_slider.show(int(gross));
}

std::optional<qint64> SCScoreCardState::pressLeft()
{
    const int k = m_slider.position();
    // At position 0 the slider stays put and the press reports 0.
    if (k <= 0)
        return 0; // struck out
    m_slider.show(k - 1);
    return k - 1;
}

std::optional<qint64> SCScoreCardState::pressRight()
{
    int next = m_slider.position() + 1;
    // The first right press on an undefined hole jumps straight to par. With par 4 it shows 4 and
    // reports 4.
    if (m_undefined) {
        m_undefined = false;
        next = m_par;
    }
    if (next < 0 || next >= m_slider.count())
        return std::nullopt;
    m_slider.show(next);
    return next;
}

SCStatCardState::SCStatCardState()
    : m_slider(SCCardSlider::YesNo)
{ }

void SCStatCardState::fill(qint64 value, int statistic)
{
    // A statistic outside 0 to 3 falls back to 0.
    m_statistic = statistic >= 0 && statistic <= 3 ? statistic : 0;
    const SCCardSlider::Type type = isCountStatistic() ? SCCardSlider::Count : SCCardSlider::YesNo;
    m_slider.setType(type);
    m_slider.show(0);
    // Counts are stored one below their position. Stored putts of 2 show position 3 ("2"), and a
    // stored -1 shows "--".
    m_slider.show(SCCardSlider::positionForValue(type, isCountStatistic() ? value + 1 : value));
}

void SCStatCardState::choose(int statistic)
{
    // Only the statistic changes here. The slider type changes only in fill().
    if (statistic >= 0 && statistic <= 3)
        m_statistic = statistic;
}

std::optional<qint64> SCStatCardState::pressLeft()
{
    const int k = m_slider.position();
    if (isCountStatistic()) {
        if (k - 1 < 0)
            return std::nullopt;
        m_slider.show(k - 1);
        return k - 1;
    }
    // "Yes": the first press records yes, the next only flips the toggle.
    m_bool = !m_bool;
    if (!m_bool)
        return std::nullopt;
    m_slider.show(1);
    return 1;
}

std::optional<qint64> SCStatCardState::pressRight()
{
    const int k = m_slider.position();
    if (isCountStatistic()) {
        // The first "+" on putts enters two putts.
        const int next = m_statistic == 3 && k == 0 ? 3 : k + 1;
        // A count press resets the toggle, so the next yes/no press starts fresh.
        m_bool = false;
        if (next >= m_slider.count())
            return std::nullopt;
        m_slider.show(next);
        return next;
    }
    // "No": after a yes it records no, otherwise it clears the statistic.
    m_bool = !m_bool;
    // Starting with the toggle off, a right press shows "--" and reports -1, and the press after
    // that records no.
    if (!m_bool) {
        m_slider.show(2);
        return 0;
    }
    m_slider.show(0);
    return -1;
}
