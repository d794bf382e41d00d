#pragma once

#include "AppPrintingController.h"
#include "ProgressOverlay.h"
#include "ScorecardHelper.h"
#include "ScorecardShare.h"
#include "ScorecardShareScreen.h"
#include "ZRDocumentViewer.h"

#include <QPointer>

class QKeyEvent;
class Toolbar;
class WebView;

// The picture of an archived round's scorecard, on the kit's document
// viewer in a web view with the zoomed-out page setting (the picture starts
// at the view's width, or at the least width at which its text can be read;
// Ctrl with the wheel or with + and -, and a pinch zoom it), with a share
// menu:
// mail with the round's picture, HTML or CSV, the social networks the
// platform offers, printing the round's print document, and saving the
// picture into the user's pictures folder. The round is the one named by the
// application state's current scorecard id; the viewer reads its files and
// changes none. Main thread only.
class DocumentViewer : public ScorecardShareScreen<ZRDocumentViewer>
{
    Q_OBJECT

public:
    explicit DocumentViewer(QObject *parent = nullptr);

    // Set by the archive list; the viewer's behaviour depends only on the
    // first (the closing control is then the back arrow).
    void setIsFromArchive(bool fromArchive) { m_isFromArchive = fromArchive; }
    void setScorecardObjectId(const QString &id) { m_scorecardObjectId = id; }
    void setIndexOfDataItem(int index) { m_indexOfDataItem = index; }

    // "<Documents>/archive/<id>" of the round shown, without an ending; the
    // picture shown is filename() of the document viewer.
    QString sFilename() const { return m_sFilename; }

    void closeDocument();
    void sendWithEmail(ScoreCardAttachmentType type) override;
    void printImage() override;
    // Copies the picture into the pictures folder under a name no file has
    // yet; the copy's path, or an empty text on failure.
    QString saveImageToCameraRoll();

    Toolbar *toolbar() const { return m_toolbar; }
    // The progress overlay while the picture loads; it goes 1 s after the
    // load ended. None before and after.
    ProgressOverlay *progressOverlay() const { return m_overlay; }
    // Whether the loaded picture has been zoomed to the view's width.
    bool isPictureFitted() const { return m_pictureFitted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void navigationFinished(bool ok) override;
    QStringList menuEntries() const override;
    void lastEntryChosen() override;

private:
    // False when there is no picture to load.
    bool loadNewArchiveImage();
    // Zooms the loaded picture to fill the view's width (or to where its
    // text can be read) and lets a pinch zoom it further.
    void fitPictureToWidth();
    // Ctrl and +, = or -: the zoom of a notch of Ctrl and the wheel. False
    // for any other key.
    bool zoomByKey(const QKeyEvent *event);
    QString archivePath(const QString &ending) const;

    bool m_isFromArchive = false;
    QString m_scorecardObjectId;
    int m_indexOfDataItem = -1;
    QString m_sFilename;
    Toolbar *m_toolbar = nullptr;
    QPointer<ProgressOverlay> m_overlay;
    bool m_pictureFitted = false;
};
