/*
 * Shapes the base browser's navigation bar. viewDidLoad makes it black, creates the grey activity
 * indicator once, wraps it in a bar item and sets the close buttons before the base class loads.
 * startShowLoading and stopShowLoading swap that item in and out of the right side. Both left
 * buttons call closeController, which dismisses when modal and pops otherwise.
 */
#include "JQWebBrowserViewController.h"

#include "ActivityIndicator.h"
#include "BarButtonItem.h"
#include "Image.h"
#include "Localization.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"

JQWebBrowserViewController::JQWebBrowserViewController(QObject *parent)
    : UIBaseWebBrowserViewController(parent)
{ }

JQWebBrowserViewController::~JQWebBrowserViewController()
{
    // The bar hands a custom view back without a parent.
    if (ActivityIndicator *indicator = loadingIndicator(); indicator && !indicator->parent())
        delete indicator;
}

void JQWebBrowserViewController::setIsModal(bool modal)
{
    m_isModal = modal;
    updateCloseButton();
}

void JQWebBrowserViewController::viewDidLoad()
{
    if (NavigationController *navigation = navigationController())
        navigation->navigationBar()->setBarStyle(NavigationBar::BarStyle::Black);
    // An indicator that already exists is kept, but then no spinner item is made, so
    // startShowLoading shows nothing at the right.
    if (!loadingIndicator()) {
        auto *indicator = new ActivityIndicator(ActivityIndicator::Style::Gray);
        indicator->setFixedSize(20, 20);
        setLoadingIndicator(indicator);
        m_spinnerItem = BarButtonItem::customView(indicator, this);
    }
    updateCloseButton();
    UIBaseWebBrowserViewController::viewDidLoad();
}

void JQWebBrowserViewController::updateCloseButton()
{
    // Shown when modal; a browser that stops being modal keeps them.
    if (!m_isModal)
        return;
    const QColor tint(0, 122, 255);
    // Each call builds a fresh pair of items that replaces the left items.
    auto *arrow = new BarButtonItem(
        Image::tinted(Image::named(QStringLiteral("arrow_left_blue")), tint), [this] { closeController(); },
        this);
    auto *close = new BarButtonItem(
        Localization::text(QStringLiteral("3524-ButtonClose")), [this] { closeController(); }, this);
    // Both in the blue of the app's buttons, not in the bar's dark tint.
    arrow->setTintColor(tint);
    close->setTintColor(tint);
    navigationItem()->setLeftBarButtonItems({ arrow, close });
}

void JQWebBrowserViewController::closeController()
{
    if (m_isModal)
        dismissViewController(true);
    else if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void JQWebBrowserViewController::startShowLoading()
{
    // Clearing first means repeated starts never leave two things showing.
    stopShowLoading();
    if (!m_spinnerItem)
        return;
    navigationItem()->setRightBarButtonItem(m_spinnerItem);
    loadingIndicator()->startAnimating();
}

void JQWebBrowserViewController::stopShowLoading()
{
    // The indicator may be absent when the view was never loaded.
    navigationItem()->setRightBarButtonItem(nullptr);
    if (loadingIndicator())
        loadingIndicator()->stopAnimating();
}
