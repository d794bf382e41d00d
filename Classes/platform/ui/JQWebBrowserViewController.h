#pragma once

#include "UIBaseWebBrowserViewController.h"

class BarButtonItem;

// The browser as opened from other screens: modal (the default) with close
// buttons at the left of its navigation bar, or pushed; a small busy
// indicator at the right while a page loads. Main thread only.
class JQWebBrowserViewController : public UIBaseWebBrowserViewController
{
    Q_OBJECT

public:
    explicit JQWebBrowserViewController(QObject *parent = nullptr);
    ~JQWebBrowserViewController() override;

    bool isModal() const { return m_isModal; }
    void setIsModal(bool modal);
    void updateCloseButton();
    void closeController();

protected:
    void viewDidLoad() override;
    void startShowLoading() override;
    void stopShowLoading() override;

private:
    bool m_isModal = true;
    BarButtonItem *m_spinnerItem = nullptr;
};
