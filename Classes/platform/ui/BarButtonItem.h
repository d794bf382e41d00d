#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>

class QHBoxLayout;
class QWidget;

// One item of a navigation bar or toolbar: a titled or pictured button, a
// custom view, or a fixed or flexible space. The bar that shows the item
// makes its widget; a change of the item re-renders the bar. Main thread
// only.
class BarButtonItem : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Button, FixedSpace, FlexibleSpace, CustomView };
    enum class Style { Plain, Done };

    explicit BarButtonItem(
        const QString &title, std::function<void()> action = {}, QObject *parent = nullptr);
    BarButtonItem(const QPixmap &image, std::function<void()> action, QObject *parent = nullptr);
    static BarButtonItem *fixedSpace(double width, QObject *parent = nullptr);
    static BarButtonItem *flexibleSpace(QObject *parent = nullptr);
    // The bar shows the widget itself; the item does not own it.
    static BarButtonItem *customView(QWidget *view, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    Style style() const { return m_style; }
    void setStyle(Style style);
    // The item's own colour for its title; invalid: the bar's tint.
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &color);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    double width() const { return m_width; }
    QWidget *view() const { return m_view; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // What a tap does: emits triggered, then runs the action.
    void trigger();

    // A new widget for the item (nullptr for spaces), in its own tint or
    // else the bar's.
    QWidget *makeWidget(const QColor &barTint, QWidget *parent) const;

    // What bars share: put items (spaces included) into a row, and empty
    // the row again (custom views are handed back hidden, made buttons are
    // deleted later, as one of them may be the button whose tap led here).
    static void fillRow(
        QHBoxLayout *row, const QList<BarButtonItem *> &items, const QColor &tint, QWidget *parent);
    static void clearRow(QHBoxLayout *row);

Q_SIGNALS:
    void changed();
    void triggered(BarButtonItem *item);

private:
    BarButtonItem(Kind kind, QObject *parent);

    Kind m_kind = Kind::Button;
    QString m_title;
    QPixmap m_image;
    Style m_style = Style::Plain;
    QColor m_tint;
    bool m_enabled = true;
    double m_width = 0;
    QPointer<QWidget> m_view;
    std::function<void()> m_action;
};
