#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

// Calls back whenever a widget changes size, for views placed by hand over
// or beside it (a presented screen covering its host, a background picture
// as wide as its view). The watch ends with the owner. Main thread only.
class ResizeWatcher : public QObject
{
public:
    static void watch(QWidget *watched, QObject *owner, std::function<void(const QRect &)> resized);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ResizeWatcher(QWidget *watched, QObject *owner, std::function<void(const QRect &)> resized);

    std::function<void(const QRect &)> m_resized;
};
