#pragma once

#include <QPointer>

#include <functional>
#include <memory>

class ClubMapBridge;
class ClubMapResources;
class QObject;
class QWidget;
class WebView;

// The club map's page, loaded once per process and kept between the map
// screens: loading the page and its map library costs more than showing
// thousands of pins on a loaded one. A map screen borrows the page while it
// shows it (the page's view moves into the screen's view) and hands it back
// when it goes; the page stays loaded, out of every window. One screen holds
// it at a time, and the page's reports (ready, a pin tapped, pins drawn) go
// to that screen alone. A screen that takes the page starts it afresh
// (clubMap.configure) before it shows its own pins.
// Main thread only.
class ClubMapPage
{
public:
    struct Handlers
    {
        std::function<void()> ready;
        std::function<void(int index)> selected;
        std::function<void(int count)> drawn;
    };

    static ClubMapPage &shared();

    ClubMapPage();
    ~ClubMapPage();
    ClubMapPage(const ClubMapPage &) = delete;
    ClubMapPage &operator=(const ClubMapPage &) = delete;

    // Moves the page's view into the container for the owner, whose
    // handlers get the page's reports from now on; the page loads on first
    // use. The owner places the view in its container.
    WebView *attach(const QObject *owner, QWidget *container, Handlers handlers);
    // The owner gives the page back; nothing happens when another holds it.
    void detach(const QObject *owner);
    bool isHeldBy(const QObject *owner) const;
    // Runs a script that shows a list of pins (clubMap.showPins). The list
    // the page showed last is put back from what the page kept of it
    // instead: thousands of pins cost far more to send and draw anew.
    void showPins(const QString &script);
    // The page has said it is ready for data.
    bool isReady() const { return m_ready; }
    // What the page loads, and the pins whose pictures it may ask for.
    ClubMapResources &resources() { return *m_resources; }

private:
    void load();

    std::unique_ptr<ClubMapResources> m_resources;
    ClubMapBridge *m_bridge = nullptr;
    QPointer<WebView> m_view;
    QPointer<const QObject> m_owner;
    Handlers m_handlers;
    // Counts the holders; the page tags its reports with it.
    int m_session = 0;
    bool m_ready = false;
    // The script of the pins the page showed last.
    QString m_pinsScript;
};
