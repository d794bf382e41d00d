#include "SCScorecardVC.h"

#include "AlertController.h"
#include "BarButtonItem.h"
#include "DocumentTexts.h"
#include "GoogleAnalytics.h"
#include "Image.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCRoundDC.h"
#include "SCScorecardSheet.h"
#include "Sandbox.h"
#include "Toolbar.h"
#include "ZoomView.h"

#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kBarColor(30, 54, 81);
const QColor kItemColor(0, 122, 255);
// Pictures are drawn at one pixel per point here (the phone's 1.95 applies
// only to its scale-2 screens).
constexpr qreal kSnapshotScale = 1.0;

// The sheet as one scene item, drawn by the sheet itself so that it stays
// sharp at every zoom.
class SheetItem : public QGraphicsItem
{
public:
    explicit SheetItem(const SCScorecardSheet &sheet)
        : m_sheet(sheet)
    { }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), QSizeF(m_sheet.size())); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->fillRect(boundingRect(), Qt::white);
        m_sheet.paint(*painter);
    }

private:
    const SCScorecardSheet &m_sheet;
};

QString text(const QString &key)
{
    return DocumentTexts::text(key);
}

} // namespace

SCScorecardVC::SCScorecardVC(QObject *parent)
    : ScorecardShareScreen(parent)
{ }

SCScorecardVC::~SCScorecardVC() = default;

void SCScorecardVC::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("SCScorecard"));
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new Toolbar(root);
    m_zoomView = new ZoomView(root);
    m_zoomView->setZoomRange(1.0, 5.0);
    m_zoomView->setBackgroundBrush(Qt::white);
    column->addWidget(m_toolbar);
    column->addWidget(m_zoomView, 1);
    setView(root);
}

void SCScorecardVC::viewDidLoad()
{
    GoogleAnalytics::tagScreen(QStringLiteral("View Scorecard"));
    m_sheet = std::make_unique<SCScorecardSheet>(SCScorecardSheet::forRound(SCRoundDC::sharedInstanceOf()));
    auto *scene = new QGraphicsScene(m_zoomView);
    scene->addItem(new SheetItem(*m_sheet));
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(m_sheet->size())));
    m_zoomView->setScene(scene);

    m_toolbar->setBarTintColor(kBarColor);
    m_toolbar->setTintColor(kItemColor);
    auto *back = new BarButtonItem(
        text(QStringLiteral("253-ButtonBack")), [this] { quit(); }, this);
    back->setObjectName(QStringLiteral("backItem"));
    const QPixmap sharePicture = Image::named(QStringLiteral("shareScorecard1"));
    auto *share = sharePicture.isNull() ? new BarButtonItem(
                      text(QStringLiteral("1359-ScorecardShare")), [this] { sendAsEmail(); }, this)
                                        : new BarButtonItem(
                                            sharePicture, [this] { sendAsEmail(); }, this);
    share->setObjectName(QStringLiteral("shareItem"));
    m_toolbar->setItems(
        { BarButtonItem::fixedSpace(0, this), back, BarButtonItem::flexibleSpace(this), share });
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
    const QString path = QDir(Sandbox::caches()).filePath(QStringLiteral("%1.png").arg(k));
    return m_sheet->savePng(path, kSnapshotScale) ? path : QString();
}

void SCScorecardVC::sendWithEmail(ScoreCardAttachmentType type)
{
    // Every format takes the picture first; without it nothing is sent.
    const QString picture = createSnapshot(0);
    if (picture.isEmpty())
        return;
    const QDir caches(Sandbox::caches());
    presentMail(ScorecardHelper::emailPickerWithFileName(picture, caches.filePath(QStringLiteral("0.html")),
        caches.filePath(QStringLiteral("0.csv")), type, false));
}

void SCScorecardVC::printImage()
{
    printHtmlFile(QDir(Sandbox::caches()).filePath(QStringLiteral("0_Print.html")));
}

void SCScorecardVC::lastEntryChosen()
{
    const bool signingExists = ModuleScreens::hasScreen(QStringLiteral("SCSignatureView"));
    ViewController *signing = ModuleScreens::create(QStringLiteral("SCSignatureView"));
    if (!signingExists) {
        // Until signing is part of the app, its stand-in gets a way back.
        auto *navigation = new NavigationController(signing);
        signing->navigationItem()->setLeftBarButtonItem(new BarButtonItem(
            text(QStringLiteral("253-ButtonBack")), [navigation] { navigation->dismissViewController(true); },
            signing));
        signing = navigation;
    }
    if (!presentViewController(signing, true))
        delete signing;
}
