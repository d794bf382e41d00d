/*
 * Shows the active round's sheet in a zoom view and shares it. viewDidLoad draws the sheet and
 * fills the toolbar. viewWillAppear draws it again and rewrites the Caches documents when the
 * players' names have changed. Mail draws 0.png at once and passes it to the picker together with
 * 0.html and 0.csv. Printing reads only the HTML documents. The last menu entry presents the
 * signing screen, with this screen as its delegate.
 */
#include "SCScorecardVC.h"

#include "AlertController.h"
#include "BarButtonItem.h"
#include "DocumentTexts.h"
#include "GoogleAnalytics.h"
#include "Image.h"
#include "PaintedSceneItem.h"
#include "SCDocGenerator.h"
#include "SCRoundDC.h"
#include "SCScorecardSheet.h"
#include "SCSignatureVC.h"
#include "Sandbox.h"
#include "Toolbar.h"
#include "ZoomView.h"

#include <QDir>
#include <QGraphicsScene>
#include <QPainter>

namespace {

const QColor kBarColor(30, 54, 81);
const QColor kItemColor(0, 122, 255);
// Pictures are drawn at one pixel per point here (the phone's 1.95 applies
// only to its scale-2 screens).
constexpr qreal kSnapshotScale = 1.0;

QString text(const QString &key)
{
    return DocumentTexts::text(key);
}

} // namespace

SCScorecardVC::SCScorecardVC(QObject *parent)
    : ScorecardShareScreen<ViewController>(parent)
{ }

SCScorecardVC::~SCScorecardVC() = default;

void SCScorecardVC::loadView()
{
    // sheetScreen fills m_toolbar and m_zoomView through the pointers; viewDidLoad and showSheet
    // rely on both being set.
    setView(ZoomView::sheetScreen(QStringLiteral("SCScorecard"), &m_toolbar, &m_zoomView));
}

void SCScorecardVC::viewDidLoad()
{
    GoogleAnalytics::tagScreen(QStringLiteral("View Scorecard"));
    showSheet(SCScorecardSheet::forRound(SCRoundDC::sharedInstanceOf()));

    m_toolbar->setBarTintColor(kBarColor);
    m_toolbar->setTintColor(kItemColor);
    auto *back = new BarButtonItem(
        text(QStringLiteral("253-ButtonBack")), [this] { quit(); }, this);
    back->setObjectName(QStringLiteral("backItem"));
    const QPixmap sharePicture = Image::named(QStringLiteral("shareScorecard1"));
    // Without the share picture the button shows a text label instead; either way it calls
    // sendAsEmail.
    auto *share = sharePicture.isNull() ? new BarButtonItem(
                      text(QStringLiteral("1359-ScorecardShare")), [this] { sendAsEmail(); }, this)
                                        : new BarButtonItem(
                                            sharePicture, [this] { sendAsEmail(); }, this);
    share->setObjectName(QStringLiteral("shareItem"));
    m_toolbar->setItems(
        { BarButtonItem::fixedSpace(0, this), back, BarButtonItem::flexibleSpace(this), share });
}

void SCScorecardVC::viewWillAppear(bool animated)
{
    ScorecardShareScreen<ViewController>::viewWillAppear(animated);
    // When no sheet has been shown yet, there is nothing to compare.
    if (!m_sheet)
        return;
    // A flow above this screen (signing) may have changed the round, such
    // as a player's name: the sheet and the documents follow it.
    SCScorecardSheet now = SCScorecardSheet::forRound(SCRoundDC::sharedInstanceOf());
    // Only the player names are compared, so any other change to the round neither redraws the
    // sheet nor rewrites the documents here.
    if (playerNames(now) == playerNames(*m_sheet))
        return;
    showSheet(std::move(now));
    // The Caches documents that mail and printing read are written again, so that they follow the
    // changed round as well.
    SCDocGenerator::writeDocuments(Sandbox::caches(), QStringLiteral("0"));
}

QStringList SCScorecardVC::playerNames(const SCScorecardSheet &sheet)
{
    QStringList names;
    for (const ScorecardPlayer &player : sheet.model().players)
        names.append(player.name);
    return names;
}

void SCScorecardVC::showSheet(SCScorecardSheet sheet)
{
    m_sheet = std::make_unique<SCScorecardSheet>(std::move(sheet));
    // The old scene is deleted only after the view has switched to the new one.
    QGraphicsScene *old = m_zoomView->scene();
    auto *scene = new QGraphicsScene(m_zoomView);
    // The painting routine captures a raw pointer to the sheet held in m_sheet; the scene is
    // replaced each time m_sheet is.
    const SCScorecardSheet *shown = m_sheet.get();
    scene->addItem(new PaintedSceneItem(QSizeF(shown->size()), [shown](QPainter &p) { shown->paint(p); }));
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(m_sheet->size())));
    m_zoomView->setScene(scene);
    delete old;
}

QSize SCScorecardVC::contentSize() const
{
    return m_sheet ? m_sheet->size() : QSize();
}

void SCScorecardVC::quit()
{
    dismissViewController(true);
}

QStringList SCScorecardVC::menuEntries() const
{
    return ScorecardShare::sheetEntries(socialServices());
}

QString SCScorecardVC::createSnapshot(int k)
{
    if (!m_sheet)
        return {};
    // k names the file: createSnapshot(0) writes <Caches>/0.png, the picture that sendWithEmail
    // attaches.
    const QString path = QDir(Sandbox::caches()).filePath(QStringLiteral("%1.png").arg(k));
    // At scale 1 there is one pixel per point; when the write fails, the caller gets an empty
    // path.
    return m_sheet->savePng(path, kSnapshotScale) ? path : QString();
}

void SCScorecardVC::sendWithEmail(ScoreCardAttachmentType type)
{
    // Every format takes the picture first; without it nothing is sent.
    const QString picture = createSnapshot(0);
    if (picture.isEmpty())
        return;
    const QDir caches(Sandbox::caches());
    presentMail(ScorecardHelper::emailPickerWithFileName(
        picture, caches.filePath(QStringLiteral("0.html")), caches.filePath(QStringLiteral("0.csv")), type));
}

void SCScorecardVC::printImage()
{
    const QDir caches(Sandbox::caches());
    printRound(caches.filePath(QStringLiteral("0_Print.html")), QString(),
        caches.filePath(QStringLiteral("0.html")));
}

void SCScorecardVC::lastEntryChosen()
{
    // isFirstTime makes the signing screen start a fresh flow when it first appears, and delegate
    // lets it call dismissView here. If presenting fails, nothing owns the screen, so it is
    // deleted.
    auto *signing = new SCSignatureVC;
    signing->isFirstTime = true;
    signing->delegate = this;
    if (!presentViewController(signing, true))
        delete signing;
}

void SCScorecardVC::dismissView()
{
    // The signing screen goes at once, then this screen, so that the
    // scores can be corrected on the round screen.
    dismissViewController(false);
    dismissViewController(true);
}
