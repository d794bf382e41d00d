#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The one-item sliders of the score and statistics cards as plain state, so
// that the buttons' rules can be checked without widgets. A slider always
// shows exactly one position; the buttons move it. Main thread (the cards').
class SCCardSlider
{
public:
    enum Type { Gross = 0, YesNo = 1, Count = 2 };

    explicit SCCardSlider(Type type);

    Type type() const { return m_type; }
    // The statistics card switches between yes/no and count without
    // rebuilding the texts.
    void setType(Type type) { m_type = type; }
    // "--", "1".."20", " " for the gross; "--", "0".."20", " " otherwise.
    const QStringList &texts() const { return m_texts; }
    // Positions shown: 22 for gross and count, 3 for yes/no.
    int count() const;
    int position() const { return m_position; }
    void show(int position);

    // The position that stands for a stored value (statistics card).
    static int positionForValue(Type type, qint64 value);
    // Text of a position: yes/no shows "--", yes and no; the gross slider
    // shows "X" on every position while the hole is struck out.
    QString text(int position, bool struckOut, const QString &yes, const QString &no) const;

private:
    Type m_type;
    QStringList m_texts;
    int m_position = 0;
};

// The score card's two buttons. Each press answers the gross to report, or
// nothing when the press changes nothing.
class SCScoreCardState
{
public:
    SCScoreCardState();

    // The hole's par, the first position the right button enters.
    void setPar(double par) { m_par = int(par); }
    // Fills the card from the hole's gross: below 0 marks it undefined and
    // shows position 0, otherwise the gross.
    void fill(double gross);

    std::optional<qint64> pressLeft();
    std::optional<qint64> pressRight();

    const SCCardSlider &slider() const { return m_slider; }
    bool isUndefined() const { return m_undefined; }
    int par() const { return m_par; }

private:
    SCCardSlider m_slider;
    int m_par = 0;
    bool m_undefined = false;
};

// The statistics card: the chosen statistic (0 fairway, 1 green, 2 penalty,
// 3 putts), its slider and the yes/no toggle, which lives in the card and is
// not derived from the stored value. Presses answer the value to record:
// yes/no 1, 0 or -1; count statistics the slider position (the round stores
// position - 1).
class SCStatCardState
{
public:
    SCStatCardState();

    // Shows the stored value v of statistic s (without telling anyone).
    void fill(qint64 value, int statistic);
    void choose(int statistic);
    int nextStatistic() const { return (m_statistic + 1) % 4; }

    std::optional<qint64> pressLeft();
    std::optional<qint64> pressRight();

    int statistic() const { return m_statistic; }
    bool isCountStatistic() const { return m_statistic >= 2; }
    bool boolSliderValue() const { return m_bool; }
    const SCCardSlider &slider() const { return m_slider; }

private:
    SCCardSlider m_slider;
    int m_statistic = 0;
    bool m_bool = false;
};
