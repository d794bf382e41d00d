/*
 * Keeps the analytics name behind a mutex so any thread may read or set it; each access copies the
 * string under the lock.
 */
#include "ZRNavigationController.h"

ZRNavigationController::ZRNavigationController(ViewController *root, QObject *parent)
    : NavigationController(root, parent)
{ }

QString ZRNavigationController::analyticName() const
{
    std::lock_guard lock(m_mutex);
    return m_analyticName;
}

void ZRNavigationController::setAnalyticName(const QString &name)
{
    std::lock_guard lock(m_mutex);
    m_analyticName = name;
}
