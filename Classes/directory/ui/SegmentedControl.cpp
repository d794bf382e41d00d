#include "SegmentedControl.h"

#include "FocusMarkedButton.h"
#include "Fonts.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The tab strip: the blue bar over the shown tab, and how much lower the
// other tabs sit.
constexpr int kTabBarHeight = 4;
constexpr int kTabInset = 6;

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    restyle();
}

void SegmentedControl::insertSegment(const QString &title, int index)
{
    index = std::clamp(index, 0, numberOfSegments());
    // Tab reaches each segment with the app's focus mark; Return and Space
    // choose it.
    auto *button = new FocusMarkedButton<QPushButton>(title, this);
    button->setFlat(true);
    // Checked is the selected segment, for assistive tools and tests alike.
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(32);
    connect(
        button, &QPushButton::clicked, this, [this, button] { tapSegment(int(m_buttons.indexOf(button))); });
    m_buttons.insert(index, button);
    m_row->insertWidget(index, button, 1);
    if (m_selected >= index)
        ++m_selected;
    restyle();
}

void SegmentedControl::removeSegment(int index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    delete m_buttons.takeAt(index);
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    restyle();
}

QString SegmentedControl::titleForSegment(int index) const
{
    return index >= 0 && index < numberOfSegments() ? m_buttons.at(index)->text() : QString();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    m_selected = index >= 0 && index < numberOfSegments() ? index : -1;
    restyle();
}

void SegmentedControl::tapSegment(int index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    setSelectedSegmentIndex(index);
    Q_EMIT valueChanged(index);
}

void SegmentedControl::setLook(Look look)
{
    m_look = look;
    restyle();
}

void SegmentedControl::restyle()
{
    if (m_look == Look::TabStrip) {
        setStyleSheet(QString());
        setFixedHeight(32 + kTabInset);
        m_row->setContentsMargins(0, 0, 0, 0);
        const QFont normal = Fonts::named(QStringLiteral("HelveticaNeue"), 17);
        const QFont selected = Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 17);
        // The segment colours are the strip's own. New users took the grey
        // plate with its bold blue title for the chosen one, so the shape
        // says it: the shown tab stands full height and open towards its
        // white rows below, with a blue bar on top and a bold title; the
        // others sit lower with a plain grey title, closed off from the rows
        // by a line, and light up under the pointer.
        for (int i = 0; i < numberOfSegments(); ++i) {
            QPushButton *button = m_buttons.at(i);
            const bool isSelected = i == m_selected;
            button->setChecked(isSelected);
            button->setFont(isSelected ? selected : normal);
            button->setStyleSheet(isSelected
                    ? QStringLiteral("QPushButton { background: white; color: #555555; border: none; "
                                     "border-top: %1px solid rgb(0,122,255); }")
                          .arg(kTabBarHeight)
                    : QStringLiteral("QPushButton { background: rgb(223,223,223); color: rgb(110,110,110); "
                                     "border: none; border-bottom: 1px solid rgb(160,160,160); "
                                     "margin-top: %1px; }"
                                     "QPushButton:hover { background: rgb(236,236,236); }")
                          .arg(kTabInset));
        }
        return;
    }
    // The standard switch: a track with the selected segment as a plate on it.
    setFixedHeight(32);
    const bool dark = m_look == Look::StandardOnDark;
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(dark
            ? QStringLiteral("SegmentedControl { background: rgba(255,255,255,40); border-radius: 8px; }")
            : QStringLiteral("SegmentedControl { background: rgb(227,227,232); border-radius: 8px; }"));
    m_row->setContentsMargins(2, 2, 2, 2);
    const QFont normal = Fonts::named(QStringLiteral("HelveticaNeue"), 15);
    const QFont selected = Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 15);
    const QString plate = dark ? QStringLiteral("rgba(255,255,255,90)") : QStringLiteral("white");
    const QString selectedText = dark ? QStringLiteral("white") : QStringLiteral("black");
    const QString otherText = dark ? QStringLiteral("rgb(200,200,205)") : QStringLiteral("rgb(60,60,67)");
    for (int i = 0; i < numberOfSegments(); ++i) {
        QPushButton *button = m_buttons.at(i);
        const bool isSelected = i == m_selected;
        button->setChecked(isSelected);
        button->setFont(isSelected ? selected : normal);
        button->setStyleSheet(isSelected
                ? QStringLiteral(
                    "QPushButton { background: %1; color: %2; border: none; border-radius: 6px; }")
                      .arg(plate, selectedText)
                : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; }")
                      .arg(otherText));
    }
}
