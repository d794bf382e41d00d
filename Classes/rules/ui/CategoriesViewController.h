#pragma once

#include "LocationViewController.h"

// The tips tab's root: the tip categories of module 3 as a list without a
// back arrow. Each appearance reopens the tips store, so a changed language
// shows. A category opens its tips list. Main thread only.
class CategoriesViewController : public LocationViewController
{
    Q_OBJECT

public:
    explicit CategoriesViewController(QObject *parent = nullptr);

    // Title, tab title and the tab picture "<key>Icon.png".
    void setResources(const QString &key);
    QString tabPictureName() const { return m_tabPicture; }

protected:
    void viewWillAppear(bool animated) override;
    bool hasBackArrow() const override { return false; }
    void didSelectLocation(const rules::Location &location) override;

private:
    QString m_tabPicture;
};
