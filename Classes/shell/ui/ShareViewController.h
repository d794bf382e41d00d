#pragma once

#include "AppViewController.h"

#include <QPointer>

#include "ShareSheet.h"

// The share tab: as soon as it is shown it opens the share sheet with the
// app's recommendation (its picture and the text with the store link).
// When the sheet is finished, shared or not, the screen's navigation goes
// back to its root (the "More" list); a saved text says where it went.
// Main thread only.
class ShareViewController : public AppViewController
{
    Q_OBJECT

public:
    explicit ShareViewController(QObject *parent = nullptr);

    // Does nothing while the sheet is open.
    void showActivityController();
    bool controlOpened() const { return m_controlOpened; }
    ShareSheet *sheet() const { return m_sheet; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void sheetFinished();
    // Tells where the text went (empty path: that it could not be saved).
    void tellWhereSaved(const QString &path);

    bool m_controlOpened = false;
    QPointer<ShareSheet> m_sheet;
};
