/*
 * Runs the signing flow one player at a time. The player is chosen and the name checked, then the
 * unsigned card is shown and the player signs. Next the counter is named, picked from the other
 * players when there are several and typed otherwise, and the counter signs. Finally the signed
 * card is mailed as a PDF or printed. The phase lives in AppState's isPlayerSignature,
 * isCounterSignature and isCounterSelection flags plus sSelectedCounter, while this screen keeps
 * the player, both signature images and the drawn card. At most one dialog and one dark screen
 * exist at a time. Their callbacks move the flow on, and alerts wait behind any screen already
 * presented.
 */
#include "SCSignatureVC.h"

#include "AlertController.h"
#include "AppPrintingController.h"
#include "AppState.h"
#include "BarButtonItem.h"
#include "DocumentTexts.h"
#include "FocusHandOver.h"
#include "GoogleAnalytics.h"
#include "MailComposer.h"
#include "MainQueue.h"
#include "PaintedSceneItem.h"
#include "SCDocGenetatorHelper.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
#include "Toolbar.h"
#include "ViewControllerAlerts.h"
#include "ZoomView.h"

#include <QDir>
#include <QGraphicsScene>
#include <QTimer>

namespace {

const QColor kBarColor(30, 54, 81);
const QColor kItemColor(0, 122, 255);
// Pictures are drawn at one pixel per point here (the phone's 1.95 applies
// only to its scale-2 screens).
constexpr qreal kSnapshotScale = 1.0;
// The wait passed to MainQueue::after before the counter dialog follows a player's signature.
constexpr double kMarkerPromptDelay = 0.5;
// The interval at which a waiting alert tries again while another screen is still presented.
constexpr int kAlertRetryMs = 50;

QString text(const QString &key)
{
    return DocumentTexts::text(key);
}

// Gives an empty name when no player is chosen.
QString nameOf(const ZRDataItem::Ptr &player)
{
    return player ? player->stringProperty(SCRecordKeys::kName) : QString();
}

} // namespace

SCSignatureVC::SCSignatureVC(QObject *parent)
    : ViewController(parent)
{ }

// Sets the flag behind m_alive to false, so anything that still holds that flag sees this screen
// as gone.
SCSignatureVC::~SCSignatureVC()
{
    *m_alive = false;
}

void SCSignatureVC::loadView()
{
    setView(ZoomView::sheetScreen(QStringLiteral("SCSignatureView"), &m_toolbar, &m_zoomView));
    // The scene is created once here; resetFlow and createScorecard clear and refill it rather
    // than replace it.
    m_zoomView->setScene(new QGraphicsScene(m_zoomView));
}

void SCSignatureVC::viewDidLoad()
{
    GoogleAnalytics::tagScreen(QStringLiteral("View Scorecard"));
    // Any counter left from an earlier flow is cleared before anything is shown.
    AppState::shared().sSelectedCounter.clear();
    m_toolbar->setBarTintColor(kBarColor);
    m_toolbar->setTintColor(kItemColor);
    auto *back = new BarButtonItem(
        text(QStringLiteral("253-ButtonBack")), [this] { quit(); }, this);
    back->setObjectName(QStringLiteral("backItem"));
    auto *editItem = new BarButtonItem(
        text(QStringLiteral("306-ButtonEdit")), [this] { edit(); }, this);
    editItem->setObjectName(QStringLiteral("editItem"));
    auto *nextItem = new BarButtonItem(
        text(QStringLiteral("284-ButtonNext")), [this] { next(); }, this);
    nextItem->setObjectName(QStringLiteral("nextItem"));
    m_toolbar->setItems({ BarButtonItem::fixedSpace(0, this), back, BarButtonItem::flexibleSpace(this),
        editItem, BarButtonItem::flexibleSpace(this), nextItem });
}

void SCSignatureVC::viewWillAppear(bool)
{
    // Coming back from the capture screen goes on where the flow stands.
    if (!isFirstTime)
        return;
    isFirstTime = false;
    resetFlow();
    showPlayerSelectionView();
}

// Returns to the player phase with no player, no signatures, no counter and no card, and empties
// the scene. The dialog and the dark screen are left for the caller to replace.
void SCSignatureVC::resetFlow()
{
    AppState &state = AppState::shared();
    m_selectedPlayer.reset();
    m_playerSignature = QImage();
    m_counterSignature = QImage();
    m_counterNamed = false;
    // isPlayerSignature true with the other two flags false is the player phase, which
    // dismissAlertViewOnNext, next and completedSignature test for.
    state.isPlayerSignature = true;
    state.isCounterSignature = false;
    state.isCounterSelection = false;
    state.sSelectedCounter.clear();
    m_card.reset();
    m_zoomView->scene()->clear();
}

QString SCSignatureVC::playerName() const
{
    return nameOf(m_selectedPlayer);
}

void SCSignatureVC::showPlayerSelectionView()
{
    removeDarkScreen();
    showCustomAlertWithType(true);
}

void SCSignatureVC::showCustomAlertWithType(bool playerSelection)
{
    AppState &state = AppState::shared();
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // From the marker list to typing the dialog stays, with its choice.
    const bool keep = m_dialog && !playerSelection && !m_dialog->isPlayerSelection;
    if (!keep) {
        removeDialog();
        m_dialog = new CustomAlertView(view());
        m_dialog->delegate = this;
    }
    CustomAlertView *dialog = m_dialog;
    dialog->isPlayerSelection = playerSelection;
    if (playerSelection) {
        dialog->arrayPlayerName = round.playersSortedByDeduction();
        dialog->sTitle = text(QStringLiteral("3626-TitleSelectPlayer"));
        dialog->sMessage = text(QStringLiteral("3625-TextSelectPlayerToSign"));
    } else {
        if (!keep) {
            // The other players are everyone except the signer, matched either by pointer or by
            // the kIndex property.
            ZRDataItem::List others = round.playersSortedByDeduction();
            const qint64 signing
                = m_selectedPlayer ? m_selectedPlayer->integerProperty(SCRecordKeys::kIndex) : -1;
            others.erase(std::remove_if(others.begin(), others.end(),
                             [&](const ZRDataItem::Ptr &p) {
                                 return p == m_selectedPlayer
                                     || p->integerProperty(SCRecordKeys::kIndex) == signing;
                             }),
                others.end());
            // The list is shown only while isCounterSelection is set; otherwise the counter's name
            // is typed in.
            dialog->arrayPlayerName = state.isCounterSelection ? others : ZRDataItem::List();
        }
        dialog->sTitle = text(QStringLiteral("3634-EnterCounterName"));
        dialog->sMessage = DocumentTexts::format(QStringLiteral("3635-EnterFullCounterName"), playerName());
    }
    dialog->updateContent();
    dialog->show();
    dialog->raise();
}

void SCSignatureVC::playerSlected()
{
    if (!m_dialog)
        return;
    // The selection dialog becomes the check of the chosen name without being recreated, so its
    // choice stays.
    m_dialog->isPlayerSelection = false;
    m_dialog->sTitle = text(QStringLiteral("3627-TitleCheckPlayer"));
    m_dialog->sMessage = text(QStringLiteral("3628-TitleCheckPlayerName"));
    m_dialog->updateContent();
}

void SCSignatureVC::dismissAlertViewOnNext()
{
    if (!m_dialog)
        return;
    AppState &state = AppState::shared();
    // The cases are tried in this order: a player still being selected, a counter still to be
    // picked from the list, the player's name to confirm, and otherwise the counter's name to
    // confirm.
    if (m_dialog->isPlayerSelection) {
        // The chosen name is not a full name: the same dialog edits it.
        playerSlected();
    } else if (state.isCounterSelection) {
        // Cleared first, so that the next call reuses this dialog for typing the name.
        state.isCounterSelection = false;
        showCustomAlertWithType(false);
    } else if (state.isPlayerSignature) {
        playerNameEdited(m_dialog->selectedPlayer);
    } else {
        counterNameAdded(state.sSelectedCounter);
    }
}

void SCSignatureVC::dismissAlertViewOnCancel()
{
    // Cancel at any step leaves signing altogether.
    leaveSigning();
}

void SCSignatureVC::shouldDisplayAttentionAlert()
{
    auto *alert = new AlertController(
        text(QStringLiteral("3644-TextAttention")), text(QStringLiteral("3648-TextAlertForName")));
    alert->setObjectName(QStringLiteral("attentionAlert"));
    // Ignore moves the counter step from the list to typing; OK changes nothing.
    alert->addAction(text(QStringLiteral("3649-ButtonIgnore")), AlertAction::Style::Default,
        [] { AppState::shared().isCounterSelection = false; });
    alert->addAction(text(QStringLiteral("275-OK")), AlertAction::Style::Default);
    presentAlert(alert);
}

void SCSignatureVC::playerNameEdited(const ZRDataItem::Ptr &player)
{
    removeDialog();
    // Set before createScorecard, which draws nothing without a player.
    m_selectedPlayer = player;
    // The card is drawn without signatures, for the player to check before signing.
    createScorecard(false, false);
    showDarkScreen(DocumentTexts::format(QStringLiteral("3629-TextCheckScorecard"), playerName()));
}

void SCSignatureVC::counterNameAdded(const QString &name)
{
    removeDialog();
    // m_counterNamed lets next and hide_DarkScreen_Show_Scorecard go on to the counter's
    // signature.
    m_counterNamed = true;
    showDarkScreen(DocumentTexts::format(QStringLiteral("3633-TextPassUnit"), { playerName(), name }));
}

void SCSignatureVC::hide_DarkScreen_Show_Scorecard()
{
    const AppState &state = AppState::shared();
    // In the counter phase with a named counter, the card with the player's signature is shown;
    // otherwise the screen stays dark and asks for the counter's name.
    if (state.isCounterSignature) {
        if (m_counterNamed) {
            createScorecard(true, false);
            removeDarkScreen();
        } else {
            // The empty dark screen stays behind the dialog.
            showDarkScreen(QString());
            showCustomAlertWithType(false);
        }
    } else if (!state.isPlayerSignature) {
        // Both have signed: first the completion text, then the card.
        if (m_darkScreen && m_darkScreen->sAdditionalInfo.isEmpty())
            showDarkScreen(DocumentTexts::format(QStringLiteral("3638-TextSCCompleted"), playerName()),
                text(QStringLiteral("3654-TextCounterAdditional")));
        else
            removeDarkScreen();
    } else {
        // In the player phase, only the dark screen goes, leaving the card that playerNameEdited
        // drew for the player to check.
        removeDarkScreen();
    }
}

void SCSignatureVC::next()
{
    const AppState &state = AppState::shared();
    // Nothing moves on while a dialog or the dark screen is up; their own buttons lead on.
    if (m_dialog || m_darkScreen)
        return;
    if (state.isPlayerSignature) {
        // There is no capture before a player is chosen, and none before the counter is named.
        if (m_selectedPlayer)
            openSignatureView();
    } else if (state.isCounterSignature) {
        if (m_counterNamed)
            openSignatureView();
    } else {
        // Both have signed, so the submit menu is shown.
        auto *sheet = new AlertController(
            text(QStringLiteral("3639-TitleShareScorecard")), QString(), AlertController::Style::ActionSheet);
        sheet->setObjectName(QStringLiteral("submitMenu"));
        // The actions are deferred to the main queue and check that the screen still exists before
        // they run.
        const QPointer<SCSignatureVC> self(this);
        sheet->addAction(text(QStringLiteral("130-ButtonNO")), AlertAction::Style::Default);
        sheet->addAction(text(QStringLiteral("3640-TextSubmitDigital")), AlertAction::Style::Default, [self] {
            MainQueue::async([self] {
                if (self)
                    self->submitDigitalScorecard();
            });
        });
        sheet->addAction(text(QStringLiteral("3641-TextViewAndPrint")), AlertAction::Style::Default, [self] {
            MainQueue::async([self] {
                if (self)
                    self->printScorecard();
            });
        });
        m_submitMenu = sheet;
        presentAlert(sheet);
    }
}

void SCSignatureVC::openSignatureView()
{
    const AppState &state = AppState::shared();
    auto *capture = new SignatureView;
    capture->delegate = this;
    capture->selectedPlayer = m_selectedPlayer;
    capture->sPlayerName = playerName();
    // The counter's name, which is still empty during the player phase.
    capture->sCounterName = state.sSelectedCounter;
    // If presenting fails, nothing owns the capture screen, so it is deleted.
    if (!presentViewController(capture, true))
        delete capture;
}

void SCSignatureVC::completedSignature(const QImage &signature)
{
    AppState &state = AppState::shared();
    // After the player's signature the flow moves to the counter phase.
    if (state.isPlayerSignature) {
        m_playerSignature = signature;
        state.isPlayerSignature = false;
        state.isCounterSignature = true;
        // A round with 1 player gives false here, so a lone player's counter is typed in rather
        // than picked.
        state.isCounterSelection = SCRoundDC::sharedInstanceOf().numberOfPlayers() > 1;
        const QPointer<SCSignatureVC> self(this);
        MainQueue::after(kMarkerPromptDelay, [self] {
            // Unless Back undid the signature in the meantime.
            if (self && AppState::shared().isCounterSignature && !self->m_counterNamed && !self->m_dialog)
                self->showCustomAlertWithType(false);
        });
    } else if (state.isCounterSignature) {
        m_counterSignature = signature;
        // The card with both signatures is drawn before both flags are cleared; the cleared flags
        // mark the signed state that next and quit test.
        createScorecard(true, true);
        state.isPlayerSignature = false;
        state.isCounterSignature = false;
        showDarkScreen(DocumentTexts::format(
            QStringLiteral("3637-TextPassUnit1"), { state.sSelectedCounter, playerName() }));
    }
}

bool SCSignatureVC::goBackByKey()
{
    // A key pressed once too often must not cost a signature: Escape leaves
    // signing, and asks first when that would lose one. Taking a signature
    // back is the tool bar's Back, pressed on purpose.
    if (!m_playerSignature.isNull() || !m_counterSignature.isNull())
        askBeforeLeaving();
    else if (m_dialog && m_dialog->isVisible())
        m_dialog->btnCancel_click();
    else
        leaveSigning();
    // Always true: Escape is taken here whatever the state.
    return true;
}

void SCSignatureVC::askBeforeLeaving()
{
    auto *alert = new AlertController(
        text(QStringLiteral("3644-TextAttention")), text(QStringLiteral("TextSCLeaveSigning")));
    alert->setObjectName(QStringLiteral("leaveSigningAlert"));
    alert->addAction(text(QStringLiteral("277-TextNo")), AlertAction::Style::Cancel);
    const QPointer<SCSignatureVC> self(this);
    // Yes leaves only after the alert's handler has returned, and only if the screen still exists.
    alert->addAction(text(QStringLiteral("129-ButtonYES")), AlertAction::Style::Destructive, [self] {
        MainQueue::async([self] {
            if (self)
                self->leaveSigning();
        });
    });
    presentAlert(alert);
}

void SCSignatureVC::leaveSigning()
{
    // The overlays go first, which moves the focus to the card, and then the screen is dismissed.
    removeDarkScreen();
    removeDialog();
    dismissViewController(true);
}

void SCSignatureVC::quit()
{
    AppState &state = AppState::shared();
    // Back undoes the most recent signature and reopens the capture for it; with no signature, it
    // leaves.
    if (!m_counterSignature.isNull()) {
        m_counterSignature = QImage();
        // Back to the counter phase with the counter still named, so the card shows only the
        // player's signature.
        state.isCounterSignature = true;
        state.isPlayerSignature = false;
        removeDarkScreen();
        createScorecard(true, false);
        openSignatureView();
    } else if (!m_playerSignature.isNull()) {
        m_playerSignature = QImage();
        // Undoing the player's signature also forgets the counter, who is chosen again after the
        // new signature.
        m_counterNamed = false;
        state.isPlayerSignature = true;
        state.isCounterSignature = false;
        state.isCounterSelection = false;
        removeDialog();
        removeDarkScreen();
        createScorecard(false, false);
        openSignatureView();
    } else {
        dismissViewController(true);
    }
}

void SCSignatureVC::edit()
{
    auto *alert = new AlertController(
        text(QStringLiteral("3644-TextAttention")), text(QStringLiteral("3645-TextEditScorecardAlert")));
    alert->setObjectName(QStringLiteral("editAlert"));
    alert->addAction(text(QStringLiteral("277-TextNo")), AlertAction::Style::Cancel);
    const QPointer<SCSignatureVC> self(this);
    alert->addAction(text(QStringLiteral("129-ButtonYES")), AlertAction::Style::Default, [self] {
        MainQueue::async([self] {
            // Yes hands over to the delegate's dismissView, and only while this screen still
            // exists.
            if (self && self->delegate)
                self->delegate->dismissView();
        });
    });
    presentAlert(alert);
}

void SCSignatureVC::createScorecard(bool withPlayerSignature, bool withCounterSignature)
{
    // There is no card without a chosen player.
    if (!m_selectedPlayer)
        return;
    // The flags choose which signatures appear on the card; the stored images themselves are kept.
    SignStrip strip;
    strip.playerSignature = withPlayerSignature ? m_playerSignature : QImage();
    strip.counterSignature = withCounterSignature ? m_counterSignature : QImage();
    strip.playerName = playerName();
    strip.counterName = AppState::shared().sSelectedCounter;
    // The chosen player's card, found in the round by its kIndex.
    m_card = SignedScorecard::forRoundPlayer(
        SCRoundDC::sharedInstanceOf(), m_selectedPlayer->integerProperty(SCRecordKeys::kIndex), strip);
    QGraphicsScene *scene = m_zoomView->scene();
    scene->clear();
    // The painting routine captures a pointer to the card held in m_card.
    const SignedScorecard *card = &*m_card;
    scene->addItem(new PaintedSceneItem(QSizeF(card->size()), [card](QPainter &p) { card->paint(p); }));
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(card->size())));
}

QImage SCSignatureVC::createSnapshot() const
{
    // One pixel per point, and a null image when there is no card.
    return m_card ? m_card->renderImage(kSnapshotScale) : QImage();
}

QByteArray SCSignatureVC::makePDF() const
{
    // The PDF is built around the snapshot; without a card it is empty, which
    // submitDigitalScorecard treats as nothing to send.
    return m_card ? m_card->pdf(createSnapshot()) : QByteArray();
}

void SCSignatureVC::showDarkScreen(const QString &info, const QString &additional)
{
    // A single dark screen is reused, so later calls only change its texts.
    if (!m_darkScreen) {
        m_darkScreen = new DarkScreenView(view());
        m_darkScreen->delegate = this;
    }
    m_darkScreen->isBeforeSignature = false;
    m_darkScreen->sInfo = info;
    m_darkScreen->sAdditionalInfo = additional;
    m_darkScreen->updateContent();
    m_darkScreen->show();
    m_darkScreen->raise();
    // When both are shown, as in the counter step, the dialog stays above the dark screen.
    if (m_dialog)
        m_dialog->raise();
}

void SCSignatureVC::removeDarkScreen()
{
    if (!m_darkScreen)
        return;
    // The keys go to the card, not to whatever control follows in the
    // window (the toolbar's Back, where Return would leave signing).
    FocusHandOver::fromTo(m_darkScreen, m_zoomView);
    m_darkScreen->hide();
    m_darkScreen->deleteLater();
    // The pointer is cleared at once, so next and the other checks see no dark screen even before
    // the deletion happens.
    m_darkScreen = nullptr;
}

void SCSignatureVC::removeDialog()
{
    if (!m_dialog)
        return;
    // The delegate is cleared first, so the dialog no longer reaches this screen while its
    // deletion is still pending.
    m_dialog->delegate = nullptr;
    FocusHandOver::fromTo(m_dialog, m_zoomView);
    m_dialog->hide();
    m_dialog->deleteLater();
    m_dialog = nullptr;
}

void SCSignatureVC::submitDigitalScorecard()
{
    // Without mail set up the user is told, and no PDF is built.
    if (!MailComposer::canSendMail()) {
        ViewControllerAlerts::showOkAlertWithMessage(this, text(QStringLiteral("3684-TextMailSetupError")));
        return;
    }
    const QByteArray pdf = makePDF();
    if (pdf.isEmpty())
        return;
    MailMessage mail;
    // A name of any length would make a subject and a file name no mail
    // program or folder takes.
    const QString name = SCDocGenetatorHelper::shortName(playerName());
    mail.setSubject(DocumentTexts::format(QStringLiteral("3646-TextScorecardOf"), name));
    mail.setMessageBody(text(QStringLiteral("121-EmailStandardTextForScorecard")), false);
    mail.addAttachmentData(pdf, QStringLiteral("application/pdf"),
        DocumentTexts::format(QStringLiteral("3652-EmailStandardNameForPDFScorecard"), name));
    // The club's address; without one the user types the recipient.
    const ZRDataItem::Ptr club = SCRoundDC::sharedInstanceOf().club();
    const QString address = club ? club->stringProperty(QStringLiteral("email")).trimmed() : QString();
    if (!address.isEmpty())
        mail.setToRecipients({ address });
    auto *dialog = new MailComposeDialog(mail, view());
    dialog->setObjectName(QStringLiteral("signedCardMail"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // This screen says where the card went, in one alert of its own.
    dialog->setTellsOutcome(false);
    const QPointer<SCSignatureVC> self(this);
    const QPointer<MailComposeDialog> composer(dialog);
    // The handler holds guarded pointers, so it does nothing once either the screen or the dialog
    // has gone.
    dialog->setResultHandler([self, composer](MailComposer::Result result, const QString &) {
        // Cancelled or failed: the signed card stays to be submitted again.
        if (!self || !composer)
            return;
        // Sent thanks the user and moves on; Saved reads the dialog's outcome while the dialog
        // still exists and explains the outbox.
        if (result == MailComposer::Result::Sent)
            self->showThankYou(QStringLiteral("3643-TextSCSubmitted"));
        else if (result == MailComposer::Result::Saved)
            self->showSavedInOutbox(composer->outcome().noServer, composer->outcome().path);
    });
    m_mail = dialog;
    dialog->open();
}

void SCSignatureVC::printScorecard()
{
    // Printing needs only the snapshot, not the PDF.
    const QImage snapshot = createSnapshot();
    if (snapshot.isNull())
        return;
    const QPointer<SCSignatureVC> self(this);
    // The thank-you follows the print callback, and only while the screen still exists.
    AppPrintingController::printPicture(snapshot, view(), [self] {
        if (self)
            self->showThankYou(QStringLiteral("3676-TextSCSubmittedPrint"));
    });
}

void SCSignatureVC::showSavedInOutbox(bool noServer, const QString &mailPath)
{
    // Saved is not submitted: the club has nothing until the mail goes out.
    auto *alert = new AlertController(text(QStringLiteral("TextSCNotSentTitle")),
        DocumentTexts::format(
            noServer ? QStringLiteral("TextSCSavedInOutbox") : QStringLiteral("TextSCUnsentInOutbox"),
            QDir::toNativeSeparators(MailComposer::outboxPath())));
    alert->setObjectName(QStringLiteral("savedInOutboxAlert"));
    // OK stays with this card (to print it, or mail it once a server is
    // set up); Next goes on to the next player, as after a submission.
    alert->addAction(text(QStringLiteral("275-OK")), AlertAction::Style::Default);
    const QPointer<SCSignatureVC> self(this);
    alert->addAction(text(QStringLiteral("284-ButtonNext")), AlertAction::Style::Default, [self] {
        if (self)
            self->startNextPlayer();
    });
    // Any answer (OK, Next, Escape) tells the mail; an alert the app's end
    // took away unanswered leaves it to the next start's notice.
    connect(alert, &AlertController::buttonTapped, alert, [mailPath] { MailComposer::noteTold(mailPath); });
    presentAlert(alert);
}

void SCSignatureVC::startNextPlayer()
{
    // The next player starts with nothing carried over.
    resetFlow();
    // Kept false so that a later viewWillAppear does not reset the new flow again.
    isFirstTime = false;
    showPlayerSelectionView();
}

void SCSignatureVC::showThankYou(const QString &messageKey)
{
    auto *alert = new AlertController(text(QStringLiteral("3642-TextThankYou")), text(messageKey));
    alert->setObjectName(QStringLiteral("thankYouAlert"));
    const QPointer<SCSignatureVC> self(this);
    alert->addAction(text(QStringLiteral("284-ButtonNext")), AlertAction::Style::Default, [self] {
        if (self)
            self->startNextPlayer();
    });
    presentAlert(alert);
}

void SCSignatureVC::presentAlert(AlertController *alert)
{
    // Detached first; it takes this screen as parent again only while it waits.
    alert->setParent(nullptr);
    if (!presentedViewController()) {
        if (!presentViewController(alert, true))
            delete alert;
        return;
    }
    // Another screen (the mail's notice) is up: this alert follows once it
    // has gone. Kept by this screen meanwhile, so it goes with it.
    alert->setParent(this);
    const QPointer<AlertController> pending(alert);
    // The timer retries every kAlertRetryMs until nothing is presented. The QPointer drops the
    // retry if the alert was deleted meanwhile, and the timer's context ends the retries together
    // with this screen.
    QTimer::singleShot(kAlertRetryMs, this, [this, pending] {
        if (pending)
            presentAlert(pending);
    });
}
