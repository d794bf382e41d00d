#include "ClubMapPage.h"

#include "Bundle.h"
#include "ClubMapBridge.h"
#include "ClubMapResources.h"
#include "SharedInstance.h"
#include "WebView.h"

#include <QDesktopServices>
#include <QFile>

namespace {

QString pageTemplate()
{
    QFile file(Bundle::pathForResource(QStringLiteral("map/clubmap.html")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

ClubMapPage &ClubMapPage::shared()
{
    static SharedInstance<ClubMapPage> instance;
    return instance.get([] { return std::make_unique<ClubMapPage>(); });
}

ClubMapPage::ClubMapPage() = default;

ClubMapPage::~ClubMapPage()
{
    // The view first: the page may still ask for tiles and talk to the
    // bridge while it goes.
    if (m_view)
        delete m_view.data();
    delete m_bridge;
}

void ClubMapPage::load()
{
    // A prefix of its own for every page made, so that nothing of an
    // earlier one (cached by its address) answers for this one.
    static int counter = 0;
    const QString prefix = QStringLiteral("/clubmap-%1/").arg(++counter);
    m_resources = std::make_unique<ClubMapResources>(prefix);
    m_pinsScript.clear();
    m_bridge = new ClubMapBridge;
    QObject::connect(m_bridge, &ClubMapBridge::ready, m_bridge, [this] {
        if (m_ready)
            return;
        m_ready = true;
        if (m_view)
            m_view->runJavaScript(QStringLiteral("clubMap.setSession(%1);").arg(m_session));
        if (m_owner && m_handlers.ready)
            m_handlers.ready();
    });
    QObject::connect(m_bridge, &ClubMapBridge::selected, m_bridge, [this](int session, int index) {
        // A tap on what an earlier screen showed opens nothing here.
        if (session == m_session && m_owner && m_handlers.selected)
            m_handlers.selected(index);
    });
    QObject::connect(m_bridge, &ClubMapBridge::drawn, m_bridge, [this](int session, int count) {
        if (session == m_session && m_owner && m_handlers.drawn)
            m_handlers.drawn(count);
    });

    m_view = new WebView(nullptr, WebView::Configuration::Plain);
    m_view->setObjectName(QStringLiteral("mapView"));
    ClubMapResources *resources = m_resources.get();
    m_view->setResourceHandler(prefix,
        [resources](const QUrl &url, const WebView::ResourceReply &reply) { resources->answer(url, reply); });
    m_view->publishObject(QStringLiteral("clubMapBridge"), m_bridge);
    // Links on the map (the tile server's credit) open in the browser.
    m_view->setNavigationHandler([](const QUrl &url) {
        if (url.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(url);
    });
    QString html = pageTemplate();
    html.replace(QLatin1String("{{base}}"), prefix);
    m_view->displayHtml(html);
}

WebView *ClubMapPage::attach(const QObject *owner, QWidget *container, Handlers handlers)
{
    if (!m_view) {
        // Gone with a window that held it (or never made): a new page.
        delete m_bridge;
        m_bridge = nullptr;
        m_ready = false;
        load();
    }
    m_owner = owner;
    m_handlers = std::move(handlers);
    // Reports of what the previous holder showed no longer count.
    ++m_session;
    if (m_ready)
        m_view->runJavaScript(QStringLiteral("clubMap.setSession(%1);").arg(m_session));
    m_view->setParent(container);
    m_view->show();
    return m_view;
}

void ClubMapPage::detach(const QObject *owner)
{
    if (!m_owner || m_owner != owner)
        return;
    m_owner = nullptr;
    m_handlers = {};
    ++m_session;
    if (m_view) {
        m_view->hide();
        m_view->setParent(nullptr);
    }
}

void ClubMapPage::showPins(const QString &script)
{
    if (!m_view)
        return;
    if (script == m_pinsScript) {
        m_view->runJavaScript(QStringLiteral("clubMap.showKeptPins();"));
        return;
    }
    m_pinsScript = script;
    m_view->runJavaScript(script);
}

bool ClubMapPage::isHeldBy(const QObject *owner) const
{
    return m_owner && m_owner == owner && m_view;
}
