#pragma once

#include "TabBarController.h"
#include "ViewController.h"
#include "ZRDataItem.h"

class ActivityIndicator;

// The base of the app's plain screens: titles from a resource key, the
// app's navigation bar look, e-mail checks, distance conversions, the
// location-services alert and the way home. When its view loads a screen
// becomes its tab bar's delegate (the screen loaded last answers tab
// changes; the tab bar falls back to the application delegate once it is
// gone) and switches the translations for the rules tab. Main thread only.
class AppViewController : public ViewController, public TabBarControllerDelegate
{
    Q_OBJECT

public:
    explicit AppViewController(QObject *parent = nullptr);

    ZRDataItem::Ptr data() const { return m_data; }
    void setData(const ZRDataItem::Ptr &data) { m_data = data; }
    ActivityIndicator *activity();

    // Title and tab title from the key's text, tab picture "<key>Icon".
    void setResources(const QString &key);
    void setupNavigationBar();
    // The whole text is one address.
    static bool validEmail(const QString &text);
    // The text's leading integer times the factor, cut toward zero.
    static QString convertMeter_to_Yard(const QString &text);
    static QString convertYard_to_Meter(const QString &text);
    void showGPSErrorAlert();
    void pressHome();
    virtual void installHomeButton() { }

    void tabBarControllerDidSelect(TabBarController *tabs, ViewController *screen) override;

protected:
    void viewDidLoad() override;

private:
    ZRDataItem::Ptr m_data;
    ActivityIndicator *m_activity = nullptr;
};
