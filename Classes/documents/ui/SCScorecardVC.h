#pragma once

#include "SCScorecardSheet.h"
#include "SCSignatureVC.h"
#include "ScorecardShareScreen.h"
#include "ViewController.h"

#include <memory>

class Toolbar;
class ZoomView;

// The drawn scorecard sheet of the active round, zoomable from 1 to 5, with
// a toolbar to go back and a share menu: mail with the sheet as picture,
// HTML or CSV, the social networks the platform offers, printing and
// signing. The round screen writes the round's documents into the Caches
// folder ("0.csv", "0.html", "0_Print.html") before it presents this
// screen; the picture "0.png" is drawn here when a mail needs it. Main
// thread only.
class SCScorecardVC : public ScorecardShareScreen<ViewController>, public SCSignatreVCDelegate
{
    Q_OBJECT

public:
    explicit SCScorecardVC(QObject *parent = nullptr);
    ~SCScorecardVC() override;

    void quit();
    // Draws "0.png" and composes the mail with the chosen attachment.
    void sendWithEmail(ScoreCardAttachmentType type) override;
    void printImage() override;
    // Signing chose to correct the scores: it closes, then this screen.
    void dismissView() override;

    // "<Caches>/<k>.png" of the sheet at the picture scale, or an empty
    // text when it could not be written.
    QString createSnapshot(int k);

    ZoomView *zoomView() const { return m_zoomView; }
    Toolbar *toolbar() const { return m_toolbar; }
    // The sheet shown now.
    const SCScorecardSheet *sheet() const { return m_sheet.get(); }
    // The sheet's size in points.
    QSize contentSize() const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    QStringList menuEntries() const override;
    void lastEntryChosen() override;

private:
    static QStringList playerNames(const SCScorecardSheet &sheet);
    // Shows the sheet in the zoom view, in place of the one shown before.
    void showSheet(SCScorecardSheet sheet);

    Toolbar *m_toolbar = nullptr;
    ZoomView *m_zoomView = nullptr;
    std::unique_ptr<SCScorecardSheet> m_sheet;
};
