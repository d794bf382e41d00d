#include "DocumentViewer.h"

#include "AppState.h"
#include "AtomicFile.h"
#include "BarButtonItem.h"
#include "Console.h"
#include "DocumentTexts.h"
#include "FileFailure.h"
#include "Image.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "ProgressOverlay.h"
#include "SCArchiveFiles.h"
#include "SCScorecardSheet.h"
#include "Toolbar.h"
#include "ViewControllerAlerts.h"
#include "WebView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kBarColor(30, 54, 81);
const QColor kItemColor(0, 122, 255);
// The web engine's zoom range, for a pinch and the keys.
constexpr qreal kLeastZoom = 0.25;
constexpr qreal kMostZoom = 5.0;
// What one notch of Ctrl and the wheel adds to the engine's zoom.
constexpr qreal kWheelZoomStep = 0.1;

QString text(const QString &key)
{
    return DocumentTexts::text(key);
}

} // namespace

DocumentViewer::DocumentViewer(QObject *parent)
    : ScorecardShareScreen<ZRDocumentViewer>(parent)
{ }

void DocumentViewer::loadView()
{
    // "DocumentView": the picture over the toolbar.
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("DocumentView"));
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *container = new QWidget(root);
    container->setObjectName(QStringLiteral("containerView"));
    auto *pinned = new QVBoxLayout(container);
    pinned->setContentsMargins(0, 0, 0, 0);
    // The whole sheet at a glance: the zoomed-out page setting.
    auto *web = new WebView(container, WebView::Configuration::ZoomOut);
    pinned->addWidget(web);
    setWebView(web);
    m_toolbar = new Toolbar(root);
    column->addWidget(container, 1);
    column->addWidget(m_toolbar);
    // The zoom keys, wherever on the viewer the keys are.
    root->installEventFilter(this);
    setView(root);
}

void DocumentViewer::viewDidLoad()
{
    m_toolbar->setBarTintColor(kBarColor);
    m_toolbar->setTintColor(kItemColor);
    auto *close = m_isFromArchive ? new BarButtonItem(
                      text(QStringLiteral("253-ButtonBack")), [this] { closeDocument(); }, this)
                                  : new BarButtonItem(
                                      QStringLiteral("\u2715"), [this] { closeDocument(); }, this);
    close->setObjectName(QStringLiteral("closeItem"));
    const QPixmap sharePicture = Image::named(QStringLiteral("shareScorecard2"));
    auto *share = sharePicture.isNull() ? new BarButtonItem(
                      text(QStringLiteral("1359-ScorecardShare")), [this] { sendAsEmail(); }, this)
                                        : new BarButtonItem(
                                            sharePicture, [this] { sendAsEmail(); }, this);
    share->setObjectName(QStringLiteral("shareItem"));
    QList<BarButtonItem *> items;
    if (m_isFromArchive)
        items.append(BarButtonItem::fixedSpace(0, this));
    items << close << BarButtonItem::flexibleSpace(this) << share;
    m_toolbar->setItems(items);
}

void DocumentViewer::viewWillAppear(bool)
{
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
    if (!loadNewArchiveImage())
        return;
    // The overlay turns while the picture loads; a load that ends before
    // it shows still takes it away (navigationFinished).
    const QPointer<DocumentViewer> self(this);
    MainQueue::async([self] {
        if (self && self->isViewLoaded() && !self->m_overlay)
            self->m_overlay = ProgressOverlay::showOn(self->view());
    });
}

void DocumentViewer::navigationFinished(bool ok)
{
    if (ok)
        fitPictureToWidth();
    // Whether the page loaded or not, the overlay goes a second later.
    const QPointer<DocumentViewer> self(this);
    MainQueue::after(1.0, [self] {
        if (self && self->m_overlay) {
            self->m_overlay->hideOverlay();
            self->m_overlay = nullptr;
        }
    });
}

// The zoomed-out setting shows a page at half scale, and the engine shrinks
// a picture larger than the view into it besides: a sheet of four players
// came out as a stamp a quarter of the view wide. The page keeps its scale,
// but the picture gets the view's width, in the page's pixels at that scale
// (so it waits for none of the engine's own sizing), by a rule that the
// engine's click to enlarge or shrink does not override (nor does the click
// reach it, which would scroll the picture sideways). A sheet of several
// players would be too small to read at the view's width: it gets the least
// width at which its text can be read (a point of the picture is a pixel),
// and scrolls sideways. Ctrl and the wheel zoom it (the engine does that),
// and so do Ctrl and +/- and a pinch on a touchpad.
void DocumentViewer::fitPictureToWidth()
{
    WebView *web = webView();
    if (QWidget *input = web->inputWidget())
        input->installEventFilter(this);
    const double width = web->width() / web->zoomFactor();
    const double readable = SCScorecardSheet::readableScale() / web->zoomFactor();
    const QPointer<DocumentViewer> self(this);
    web->runJavaScript(
        QStringLiteral(
            "(function() { if (document.images.length !== 1) return false;"
            " var width = Math.max(%1, document.images[0].naturalWidth * %2);"
            " var rule = document.getElementById('fitToWidth') || document.createElement('style');"
            " rule.id = 'fitToWidth';"
            " rule.textContent = 'img { width: ' + width + 'px !important; height: auto !important;"
            " cursor: auto !important; }';"
            " document.head.appendChild(rule);"
            // The engine's click on a picture wider than the view would
            // switch to its own size and scroll it sideways: not taken.
            " if (!window.pinloreClicksKept) { window.pinloreClicksKept = true;"
            " window.addEventListener('click', function (e) { e.stopPropagation(); }, true); }"
            " return true; })()")
            .arg(width)
            .arg(readable),
        [self](const QVariant &fitted) {
            if (self && fitted.toBool())
                self->m_pictureFitted = true;
        },
        WebView::World::Application);
}

bool DocumentViewer::zoomByKey(const QKeyEvent *event)
{
    // Ctrl and +, also as Shift and = give it, or = alone on keyboards
    // whose + needs Shift; Ctrl and - the other way.
    if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::ControlModifier)
        return false;
    qreal step = 0;
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
        step = kWheelZoomStep;
    else if (event->key() == Qt::Key_Minus)
        step = -kWheelZoomStep;
    else
        return false;
    // As a notch of the wheel: a step beyond the engine's range is not taken.
    WebView *web = webView();
    const qreal zoom = web->zoomFactor() + step;
    if (zoom >= kLeastZoom - 1e-9 && zoom <= kMostZoom + 1e-9)
        web->setZoomFactor(zoom);
    return true;
}

bool DocumentViewer::eventFilter(QObject *watched, QEvent *event)
{
    // Taken events are accepted: an ignored one would go on to the viewer's
    // own view, which watches them too.
    if (event->type() == QEvent::KeyPress && zoomByKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            WebView *web = webView();
            web->setZoomFactor(std::clamp(web->zoomFactor() * (1 + gesture->value()), kLeastZoom, kMostZoom));
            event->accept();
            return true;
        }
    }
    return ScorecardShareScreen<ZRDocumentViewer>::eventFilter(watched, event);
}

bool DocumentViewer::loadNewArchiveImage()
{
    m_pictureFitted = false;
    const QString id = AppState::shared().sFileName;
    // Only an id of ours names a file; anything else shows nothing.
    m_sFilename = SCArchiveFiles::path(id, QString());
    const QString picture = archivePath(QStringLiteral(".png"));
    if (picture.isEmpty() || !QFileInfo::exists(picture)) {
        Console::warning(
            lcDocuments, QStringLiteral("Archived scorecard picture not readable: '%1'").arg(picture));
        return false;
    }
    showDocument(picture, QStringLiteral("Log"));
    return true;
}

QString DocumentViewer::archivePath(const QString &ending) const
{
    return m_sFilename.isEmpty() ? QString() : m_sFilename + ending;
}

void DocumentViewer::closeDocument()
{
    if (presentingViewController()) {
        if (NavigationController *navigation = presentingViewController()->navigationController())
            navigation->setNavigationBarHidden(false, false);
        dismissViewController(true);
    } else if (NavigationController *navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        navigation->popViewController(true);
    }
}

QStringList DocumentViewer::menuEntries() const
{
    return ScorecardShare::viewerEntries(socialServices());
}

void DocumentViewer::lastEntryChosen()
{
    bool saved = false;
    {
        // Told below, in this screen's words.
        const FileFailure::ScreenTells told;
        saved = !saveImageToCameraRoll().isEmpty();
    }
    ViewControllerAlerts::showOkAlertWithMessage(this,
        text(saved ? QStringLiteral("3973-SaveImageSuccessMessage")
                   : QStringLiteral("3974-SaveImageFailMessage")));
}

void DocumentViewer::sendWithEmail(ScoreCardAttachmentType type)
{
    presentMail(ScorecardHelper::emailPickerWithFileName(archivePath(QStringLiteral(".png")),
        archivePath(QStringLiteral(".html")), archivePath(QStringLiteral(".csv")), type));
}

void DocumentViewer::printImage()
{
    printRound(archivePath(QStringLiteral("_Print.html")), archivePath(QStringLiteral(".png")),
        archivePath(QStringLiteral(".html")));
}

QString DocumentViewer::saveImageToCameraRoll()
{
    const QString source = archivePath(QStringLiteral(".png"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (source.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder)) {
        Console::warning(lcDocuments, QStringLiteral("Scorecard picture not saved: no pictures folder"));
        return {};
    }
    // A fresh name: an earlier copy of the same round is never replaced.
    const QDir pictures(folder);
    const QString stem = QStringLiteral("Scorecard-") + QFileInfo(source).completeBaseName();
    QString target = pictures.filePath(stem + QStringLiteral(".png"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = pictures.filePath(QStringLiteral("%1-%2.png").arg(stem).arg(n));
    if (!AtomicFile::copy(source, target)) // reports a failure
        return {};
    return target;
}
