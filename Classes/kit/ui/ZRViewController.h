#pragma once

#include "ViewController.h"

class QAbstractButton;

// The base of the kit's plain screens. While the diagnostic log is on, a
// small information button at the top left opens the log. Every
// orientation is allowed. Main thread only.
class ZRViewController : public ViewController
{
    Q_OBJECT

public:
    explicit ZRViewController(QObject *parent = nullptr);

    // Adds the log button when the log is on.
    virtual void activateLog();
    // Presents the log file in a document viewer.
    void showLog();
    // The log button, when there is one.
    QAbstractButton *logButton() const { return m_logButton; }

    void setResource(const QString &resourceKey, const QString &tabTitleKey, const QString &tabIcon);
    void setResourceText(const QString &text, const QString &tabTitle);
    virtual unsigned supportedOrientations() const { return 30; }

protected:
    void viewDidLoad() override;

private:
    QAbstractButton *m_logButton = nullptr;
};
