#pragma once

#include "NavigationController.h"

#include <QString>

#include <mutex>

// A navigation controller with a name for analytics (read and written from
// any thread). Main thread only otherwise.
class ZRNavigationController : public NavigationController
{
    Q_OBJECT

public:
    explicit ZRNavigationController(ViewController *root = nullptr, QObject *parent = nullptr);

    QString analyticName() const;
    void setAnalyticName(const QString &name);

private:
    mutable std::mutex m_mutex;
    QString m_analyticName;
};
