#pragma once

#include "CustomAlertView.h"
#include "DarkScreenView.h"
#include "MailComposeDialog.h"
#include "SignatureView.h"
#include "SignedScorecard.h"
#include "ViewController.h"
#include "ZRDataItem.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>

class AlertController;
class Toolbar;
class ZoomView;

class SCSignatreVCDelegate
{
public:
    virtual ~SCSignatreVCDelegate() = default;
    // The user chose to correct the scores: close signing and the sheet.
    virtual void dismissView() = 0;
};

// The signing screen: for one player at a time it has the player chosen
// (tee order) and the name checked, shows that player's one-player card,
// lets the player sign, has the marker chosen or typed, lets the marker
// sign, and submits the signed card as a one-page PDF mailed to the club or
// as a printed picture; after a thank-you it starts over for the next
// player. Back steps one signature back; Escape leaves (asking first when
// a signature would be lost); Edit leaves to correct scores. The
// flow's flags live in AppState (isPlayerSignature, isCounterSignature,
// isCounterSelection, sSelectedCounter). Main thread only.
class SCSignatureVC : public ViewController,
                      public CustomAlertDelegate,
                      public DarkScreenDelegate,
                      public SignatureViewDelegate
{
    Q_OBJECT

public:
    explicit SCSignatureVC(QObject *parent = nullptr);
    ~SCSignatureVC() override;

    SCSignatreVCDelegate *delegate = nullptr; // not owned
    // Set by the opener: the next appearance starts from the beginning.
    bool isFirstTime = true;

    // Toolbar actions.
    void quit();
    void edit();
    void next();
    // Escape leaves signing (cancelling the name dialog while it shows);
    // with a signature given it asks first, and never takes one back.
    bool goBackByKey() override;

    void shouldDisplayAttentionAlert() override;
    void dismissAlertViewOnCancel() override;
    void dismissAlertViewOnNext() override;
    void hide_DarkScreen_Show_Scorecard() override;
    void hide_DarkScreen_Show_SignatureView() override { }
    void hideSignatureView() override { }
    void completedSignature(const QImage &signature) override;

    void submitDigitalScorecard();
    void printScorecard();

    // The one-player card as drawn now, its snapshot and its PDF.
    const std::optional<SignedScorecard> &card() const { return m_card; }
    QImage createSnapshot() const;
    QByteArray makePDF() const;

    ZRDataItem::Ptr selectedPlayer() const { return m_selectedPlayer; }
    QImage playerSignature() const { return m_playerSignature; }
    QImage counterSignature() const { return m_counterSignature; }
    bool isCounterNamed() const { return m_counterNamed; }
    CustomAlertView *dialog() const { return m_dialog; }
    DarkScreenView *darkScreen() const { return m_darkScreen; }
    AlertController *submitMenu() const { return m_submitMenu; }
    MailComposeDialog *mailDialog() const { return m_mail; }
    ZoomView *zoomView() const { return m_zoomView; }
    Toolbar *toolbar() const { return m_toolbar; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void resetFlow();
    void showPlayerSelectionView();
    void showCustomAlertWithType(bool playerSelection);
    void playerSlected();
    void playerNameEdited(const ZRDataItem::Ptr &player);
    void counterNameAdded(const QString &name);
    void createScorecard(bool withPlayerSignature, bool withCounterSignature);
    void showDarkScreen(const QString &info, const QString &additional = QString());
    void removeDarkScreen();
    void removeDialog();
    void openSignatureView();
    void showThankYou(const QString &messageKey);
    // noServer: saved because no mail server is set up (else not sent).
    void showSavedInOutbox(bool noServer, const QString &mailPath);
    void startNextPlayer();
    // Asks whether to leave signing and lose the signatures given.
    void askBeforeLeaving();
    void leaveSigning();
    void presentAlert(AlertController *alert);
    QString playerName() const;

    Toolbar *m_toolbar = nullptr;
    ZoomView *m_zoomView = nullptr;
    std::optional<SignedScorecard> m_card;
    ZRDataItem::Ptr m_selectedPlayer;
    QImage m_playerSignature;
    QImage m_counterSignature;
    bool m_counterNamed = false;
    QPointer<CustomAlertView> m_dialog;
    QPointer<DarkScreenView> m_darkScreen;
    QPointer<AlertController> m_submitMenu;
    QPointer<MailComposeDialog> m_mail;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
