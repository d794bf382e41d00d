/*
 * Implements the signature capture screen: a toolbar, a label naming the signer, a drawing pad
 * with an instruction over it, and a dark screen shown on each appearance.
 * AppState::shared().isPlayerSignature decides whether the player or the counter signs. Back tells
 * the delegate hideSignatureView, Next hands over the pad's image through completedSignature, and
 * Edit only dismisses. After each of these the screen dismisses itself.
 */
#include "SignatureView.h"

#include "AppState.h"
#include "BarButtonItem.h"
#include "DocumentTexts.h"
#include "Fonts.h"
#include "Label.h"
#include "ResizeWatcher.h"
#include "SCRecordKeys.h"
#include "SignaturePad.h"
#include "Toolbar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor kBarColor(30, 54, 81);
const QColor kItemColor(0, 122, 255);
constexpr int kPadMargin = 12;

QString text(const QString &key)
{
    return DocumentTexts::text(key);
}

} // namespace

SignatureView::SignatureView(QObject *parent)
    : ViewController(parent)
{ }

// The layout is built top to bottom: toolbar, then the signer label, then the drawing area, which
// takes all remaining height (stretch 1).
void SignatureView::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("SignatureView"));
    root->setAccessibleName(QStringLiteral("SignatureView"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new Toolbar(root);
    column->addWidget(m_toolbar);

    m_playerSign = new Label(root);
    m_playerSign->setObjectName(QStringLiteral("signatureOfLabel"));
    m_playerSign->setFont(Fonts::boldSystem(17));
    m_playerSign->setContentsMargins(12, 8, 12, 4);
    column->addWidget(m_playerSign);

    // The drawing area is landscape, as wide as the screen allows and at
    // most half as high, so that a signature keeps its shape in the strip's
    // wide boxes; the instruction lies over it.
    auto *area = new QWidget(root);
    m_pad = new SignaturePad(area);
    m_instruction = new QLabel(area);
    m_instruction->setObjectName(QStringLiteral("signatureInstruction"));
    m_instruction->setTextFormat(Qt::PlainText);
    m_instruction->setWordWrap(true);
    m_instruction->setAlignment(Qt::AlignCenter);
    m_instruction->setFont(Fonts::system(17));
    m_instruction->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette grey = m_instruction->palette();
    grey.setColor(QPalette::WindowText, QColor(142, 142, 147));
    m_instruction->setPalette(grey);
    column->addWidget(area, 1);
    // Example: an 800×500 area gives width 776 and height min(476, 388) = 388. The pad goes at
    // (12,12,776,388) and the instruction at (22,22,756,368). A 300×900 area gives a 276×138 pad.
    // An area narrower than the margins clamps to zero.
    ResizeWatcher::watch(area, this, [this](const QRect &rect) {
        const int width = std::max(0, rect.width() - 2 * kPadMargin);
        const int height = std::max(0, std::min(rect.height() - 2 * kPadMargin, width / 2));
        const QRect pad(kPadMargin, kPadMargin, width, height);
        m_pad->setGeometry(pad);
        m_instruction->setGeometry(pad.adjusted(10, 10, -10, -10));
    });
    // The instruction hides as soon as the first stroke of a picture begins. clearSignature shows
    // it again.
    connect(m_pad, &SignaturePad::drawingStarted, m_instruction, &QLabel::hide);
    setView(root);
}

// The pad starts from the screen's `image` field, which may be null and so leave the pad empty. In
// the toolbar, Back sits left, Clear is centred between two flexible spaces, and Next sits right.
void SignatureView::viewDidLoad()
{
    m_pad->setImage(image);
    m_toolbar->setBarTintColor(kBarColor);
    m_toolbar->setTintColor(kItemColor);
    auto *back = new BarButtonItem(
        text(QStringLiteral("253-ButtonBack")), [this] { quit(); }, this);
    back->setObjectName(QStringLiteral("signatureBackItem"));
    auto *clear = new BarButtonItem(
        text(QStringLiteral("3651-TextClearSignature")), [this] { clearSignature(); }, this);
    clear->setObjectName(QStringLiteral("signatureClearItem"));
    auto *nextItem = new BarButtonItem(
        text(QStringLiteral("284-ButtonNext")), [this] { next(); }, this);
    nextItem->setObjectName(QStringLiteral("signatureNextItem"));
    m_toolbar->setItems({ BarButtonItem::fixedSpace(0, this), back, BarButtonItem::flexibleSpace(this), clear,
        BarButtonItem::flexibleSpace(this), nextItem });
}

// The instruction shows only while the pad is empty. The label uses selectedPlayer's name when
// that is set and sPlayerName otherwise. On the counter's turn it uses sCounterName.
void SignatureView::viewWillAppear(bool)
{
    const bool playersTurn = AppState::shared().isPlayerSignature;
    m_instruction->setText(text(QStringLiteral("3631-SignatureInstruction")));
    m_instruction->setVisible(m_pad->image().isNull());
    const QString playerName
        = selectedPlayer ? selectedPlayer->stringProperty(SCRecordKeys::kName) : sPlayerName;
    m_playerSign->setText(playersTurn
            ? DocumentTexts::format(QStringLiteral("3632-SignatureOfPlayer"), playerName)
            : DocumentTexts::format(QStringLiteral("3677-SignatureOfCounter"), sCounterName));
    showDarkScreen();
}

// The dark screen is created once and reused until hideDarkScreen drops it. Its message always
// uses sPlayerName, even when selectedPlayer is set.
void SignatureView::showDarkScreen()
{
    if (!m_darkScreen)
        m_darkScreen = new DarkScreenView(view());
    m_darkScreen->delegate = this;
    m_darkScreen->isBeforeSignature = true;
    m_darkScreen->sInfo = AppState::shared().isPlayerSignature
        ? DocumentTexts::format(QStringLiteral("3630-TextSignScorecard"), sPlayerName)
        : DocumentTexts::format(
            QStringLiteral("3647-TextSignScorecardForCounter"), { sCounterName, sPlayerName });
    m_darkScreen->updateContent();
    m_darkScreen->show();
    m_darkScreen->raise();
}

// The widget is hidden at once and deleted later. Clearing the pointer makes the next
// showDarkScreen build a new one.
void SignatureView::hideDarkScreen()
{
    if (m_darkScreen) {
        m_darkScreen->hide();
        m_darkScreen->deleteLater();
    }
    m_darkScreen = nullptr;
}

void SignatureView::hide_DarkScreen_Show_SignatureView()
{
    if (m_darkScreen)
        m_darkScreen->isBeforeSignature = false;
    hideDarkScreen();
}

void SignatureView::hide_DarkScreen_Show_Scorecard()
{
    hideDarkScreen();
}

void SignatureView::clearSignature()
{
    m_pad->clear();
    m_instruction->show();
}

void SignatureView::quit()
{
    if (delegate)
        delegate->hideSignatureView();
    dismissViewController(true);
}

// The pad's image goes to the delegate even when nothing was drawn, in which case it is null. The
// delegate is called before the screen dismisses.
void SignatureView::next()
{
    if (delegate)
        delegate->completedSignature(m_pad->image());
    dismissViewController(true);
}

// Unlike quit and next, this dismisses without telling the delegate anything.
void SignatureView::edit()
{
    dismissViewController(true);
}
