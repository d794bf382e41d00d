#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// One edge, centre or size of a widget.
struct Anchor
{
    enum class Attribute { Leading, Trailing, Top, Bottom, CenterX, CenterY, Width, Height };

    QWidget *widget = nullptr;
    Attribute attribute = Attribute::Leading;

    static Anchor leading(QWidget *w) { return { w, Attribute::Leading }; }
    static Anchor trailing(QWidget *w) { return { w, Attribute::Trailing }; }
    static Anchor top(QWidget *w) { return { w, Attribute::Top }; }
    static Anchor bottom(QWidget *w) { return { w, Attribute::Bottom }; }
    static Anchor centerX(QWidget *w) { return { w, Attribute::CenterX }; }
    static Anchor centerY(QWidget *w) { return { w, Attribute::CenterY }; }
    static Anchor width(QWidget *w) { return { w, Attribute::Width }; }
    static Anchor height(QWidget *w) { return { w, Attribute::Height }; }
};

// An equality "first = second + constant" (or "first = constant" without a
// second anchor) kept by an AnchorLayout. Callers may keep the handle and
// change the constant later; the layout follows. The holder is the widget
// the constraint belongs to (the common parent, or the widget itself for its
// own size). Main thread only.
class Constraint : public QObject
{
    Q_OBJECT

public:
    Constraint(const Anchor &first, const Anchor &second, bool hasSecond, double constant, QWidget *holder,
        QObject *parent = nullptr);

    Anchor first() const { return m_first; }
    Anchor second() const { return m_second; }
    bool hasSecond() const { return m_hasSecond; }
    double constant() const { return m_constant; }
    void setConstant(double constant);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QWidget *holder() const { return m_holder; }

Q_SIGNALS:
    void changed();

private:
    Anchor m_first;
    Anchor m_second;
    bool m_hasSecond;
    double m_constant;
    bool m_active = true;
    QPointer<QWidget> m_holder;
};
