#include "HtmlView.h"

#include "Animations.h"
#include "RuleLink.h"
#include "WebView.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// Links count as rule links only on the page's own origin (or the host the
// rule texts name).
bool isPageOrigin(const QUrl &url)
{
    return (url.scheme() == QLatin1String(WebView::kPageScheme) || url.scheme() == QLatin1String("https"))
        && url.host() == QLatin1String(WebView::kPageHost);
}

bool isWebAddress(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

HtmlView::HtmlView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // The web view ends 8 points above this view's bottom.
    layout->setContentsMargins(0, 0, 0, 8);
    m_webView = new WebView(this);
    layout->addWidget(m_webView);
    m_webView->setDecisionObserver([this](const QUrl &url, bool inPlace) { decide(url, inPlace); });
    m_webView->setNavigationHandler([this](const QUrl &url) { refused(url); });
    connect(m_webView, &WebView::loadFinished, this, [this](bool ok) {
        m_webView->runJavaScript(QStringLiteral("document.documentElement.style.webkitUserSelect='none';"));
        m_webView->runJavaScript(QStringLiteral("document.documentElement.style.webkitTouchCallout='none';"));
        Q_EMIT pageLoaded(ok);
    });
}

void HtmlView::displayHtml(const QString &html)
{
    m_webView->displayHtml(html);
}

void HtmlView::decide(const QUrl &url, bool loadsInPlace)
{
    // 1. The rule links call the target and do not navigate.
    // The actions run right after the decision: they open screens with
    // web views of their own, which must not start inside the engine's call.
    bool videoLink = false;
    if (isPageOrigin(url) && m_target) {
        const RuleLink::Target link = RuleLink::parse(url);
        videoLink = std::holds_alternative<RuleLink::Video>(link);
        if (!std::holds_alternative<RuleLink::None>(link)) {
            QMetaObject::invokeMethod(
                this,
                [this, link] {
                    if (!m_target)
                        return;
                    if (const auto *rule = std::get_if<RuleLink::Rule>(&link))
                        m_target->showRule(rule->id);
                    else if (const auto *section = std::get_if<RuleLink::Section>(&link))
                        m_target->showSection(section->name);
                    else if (const auto *video = std::get_if<RuleLink::Video>(&link))
                        m_target->playVideo(video->id);
                },
                Qt::QueuedConnection);
        }
    }
    // 2. A page of another item slides in.
    if (!m_isFirstTime && !videoLink && m_currentIndex != m_newIndex)
        slide(m_isAnimationLeft);
    // 3. and 4.
    if (m_delegate)
        m_delegate->contentLoadingCompleted();
    m_isFirstTime = false;
}

void HtmlView::refused(const QUrl &url)
{
    if (isPageOrigin(url) && !std::holds_alternative<RuleLink::None>(RuleLink::parse(url)))
        return; // handled in decide
    if (isWebAddress(url) && m_target)
        QMetaObject::invokeMethod(
            this,
            [this, url] {
                if (m_target)
                    m_target->openWebAddress(url);
            },
            Qt::QueuedConnection);
}

void HtmlView::slide(bool fromLeft)
{
    ++m_slides;
    if (!Animations::enabled() || !isVisible())
        return;
    // The old page leaves while the new one loads underneath.
    delete m_slideCover;
    m_slideCover = new QLabel(this);
    m_slideCover->setPixmap(m_webView->grab());
    m_slideCover->setGeometry(m_webView->geometry());
    m_slideCover->show();
    auto *animation = new QPropertyAnimation(m_slideCover.data(), "pos", m_slideCover);
    animation->setDuration(900);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(m_slideCover->pos());
    animation->setEndValue(m_slideCover->pos() + QPoint(fromLeft ? width() : -width(), 0));
    QPointer<QLabel> cover = m_slideCover;
    connect(animation, &QPropertyAnimation::finished, this, [cover] {
        if (cover)
            cover->deleteLater();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
