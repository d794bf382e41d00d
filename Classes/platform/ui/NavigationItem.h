#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class BarButtonItem;
class QWidget;

// What a screen shows in the navigation bar while it is on top: a title or
// a title view, bar buttons at the left and the right, and whether the back
// button is hidden. Items are not owned (they are usually children of the
// screen). Main thread only.
class NavigationItem : public QObject
{
    Q_OBJECT

public:
    explicit NavigationItem(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // The bar shows this widget in place of the title; not owned.
    QWidget *titleView() const { return m_titleView; }
    void setTitleView(QWidget *view);

    QList<BarButtonItem *> leftBarButtonItems() const;
    QList<BarButtonItem *> rightBarButtonItems() const;
    BarButtonItem *leftBarButtonItem() const;
    BarButtonItem *rightBarButtonItem() const;
    void setLeftBarButtonItem(BarButtonItem *item);
    void setRightBarButtonItem(BarButtonItem *item);
    void setLeftBarButtonItems(const QList<BarButtonItem *> &items);
    void setRightBarButtonItems(const QList<BarButtonItem *> &items);

    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);
    // The title of the back button that leads back to this screen; empty
    // uses the title.
    QString backButtonTitle() const { return m_backButtonTitle; }
    void setBackButtonTitle(const QString &title);

Q_SIGNALS:
    void changed();

private:
    void watch(const QList<BarButtonItem *> &items);

    QString m_title;
    QPointer<QWidget> m_titleView;
    QList<QPointer<BarButtonItem>> m_left;
    QList<QPointer<BarButtonItem>> m_right;
    bool m_hidesBackButton = false;
    QString m_backButtonTitle;
};
