#pragma once

#include "AppSearchTableViewController.h"
#include "StopToken.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

class Label;
class RowButton;
class SCClubFavoriteCellList;

// The keyword search of the club directory. The search runs on a worker
// against the web service; the clubs found are listed with their logos,
// which load only for the rows on screen while the list is at rest, one
// download per row at a time, and are kept for good in
// Caches/ClubThumbImages. Choosing a club opens the club screen. Nothing
// found: a note, a help text and a button to report a missing club.
// Main thread only; the search and the downloads end when the screen goes.
class SCPlaceServerVC : public AppSearchTableViewController
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 88; // 87.5 points

    explicit SCPlaceServerVC(QObject *parent = nullptr);
    ~SCPlaceServerVC() override;

    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }

    Label *lblSeatsAvailable();
    Label *lblHint();
    RowButton *reportClubButton();
    // The rows whose logo download runs.
    QList<int> downloadsInProgress() const { return m_downloads.keys(); }
    // The list moved since it last came to rest.
    bool isScrolling() const { return m_scrolling; }

    SearchWork searchDataWithText(const QString &text) override;
    void dataWasUpdated() override;
    void didSelectItem(int row) override;
    TableViewCell *cellForRow(TableView *table, int row) override;

    void loadImagesForOnscreenRows();
    void terminateAllDownloads();
    void setVisibilityForNoClubViews(bool hidden);
    void reportButtonTapped();
    // The current result on the club map.
    void mapButtonTapped();

Q_SIGNALS:
    // A logo download of the row ended (whatever its outcome).
    void iconDownloadFinished(int row);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void startIconDownload(int row, const QString &clubId, const QString &address);
    void iconDownloadEnded(int row, quint64 id);
    // The cached thumbnail, read once per screen.
    QPixmap loadImageFromLocal(const QString &clubId);
    void updateNoClubViews();
    // Notes a move of the list (the rows are laid out before the scroll bar
    // tells anyone else) and says whether it is moving.
    bool noteScrolling();

    StopSource m_stop;
    int m_callingModule = 0;
    struct Download
    {
        quint64 id = 0;
        StopToken stop;
    };
    QHash<int, Download> m_downloads;
    quint64 m_nextDownload = 0;
    QHash<QString, QPixmap> m_icons;
    QTimer m_restTimer;
    bool m_scrolling = false;
    int m_restValue = 0;
    QPointer<QWidget> m_noClubViews;
    QPointer<Label> m_seats;
    QPointer<Label> m_hint;
    QPointer<RowButton> m_report;
};
