#pragma once

#include "DarkScreenView.h"
#include "ViewController.h"
#include "ZRDataItem.h"

#include <QImage>
#include <QPointer>

class Label;
class QLabel;
class SignaturePad;
class Toolbar;

class SignatureViewDelegate
{
public:
    virtual ~SignatureViewDelegate() = default;
    // Back: the flow stays where it was.
    virtual void hideSignatureView() = 0;
    // Next: the drawn picture, or a null picture when nothing was drawn.
    virtual void completedSignature(const QImage &signature) = 0;
};

// The capture screen on which the player (while AppState's
// isPlayerSignature is set) or the marker signs: a toolbar with Back, Clear
// and Next, the signer's caption, an instruction until the first stroke,
// and the drawing area. It opens under an overlay that tells who signs
// what. Presented full screen; main thread only.
class SignatureView : public ViewController, public DarkScreenDelegate
{
    Q_OBJECT

public:
    explicit SignatureView(QObject *parent = nullptr);

    SignatureViewDelegate *delegate = nullptr; // not owned
    ZRDataItem::Ptr selectedPlayer;
    QString sPlayerName;
    QString sCounterName;
    QImage image; // a starting picture; none from the signing screen

    void clearSignature();
    void quit();
    void next();
    void edit();
    // Escape goes Back, as the tool bar's button does.
    bool goBackByKey() override
    {
        quit();
        return true;
    }
    void showDarkScreen();
    void hideDarkScreen();

    void hide_DarkScreen_Show_Scorecard() override;
    void hide_DarkScreen_Show_SignatureView() override;

    SignaturePad *drawImage() const { return m_pad; }
    QLabel *instructionLabel() const { return m_instruction; }
    Label *playerSignLabel() const { return m_playerSign; }
    DarkScreenView *darkScreen() const { return m_darkScreen; }
    Toolbar *toolbar() const { return m_toolbar; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    Toolbar *m_toolbar = nullptr;
    QLabel *m_instruction = nullptr;
    Label *m_playerSign = nullptr;
    SignaturePad *m_pad = nullptr;
    QPointer<DarkScreenView> m_darkScreen;
};
