#pragma once

#include "CourseFilesService.h"

#include "AppViewController.h"
#include "StopToken.h"
#include "ZRDataItem.h"

#include <QList>
#include <QPointer>

#include <functional>

class BarButtonItem;
class Label;
class QScrollArea;
class QTextBrowser;
class RowButton;
class SegmentedControl;

// The course choice of one club: its courses in an 18-hole and a 9-hole
// group behind a two-segment switch. Before listing them it makes sure each
// course's tee-and-hole and GPS files are on the device (the full download
// for a club just downloaded, the missing files of a favourite club, or all
// again from the reload button); a course whose files are still missing is
// shown red and cannot be chosen. A chosen course goes to the active round
// and the navigation returns to its root. While a round is started every
// change of course is refused with an alert.
//
// Downloads run on the application's executor and end when the screen goes
// away. Main thread only.
class SCPlaceChooseVC : public AppViewController
{
    Q_OBJECT

public:
    explicit SCPlaceChooseVC(QObject *parent = nullptr);
    ~SCPlaceChooseVC() override;

    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }
    bool isFavorites() const { return m_isFavorites; }
    void setIsFavorites(bool favorites) { m_isFavorites = favorites; }

    SegmentedControl *segmentControl();
    QScrollArea *scrollView();
    QScrollArea *scrollViewfor9Hole();
    Label *selectItemTitle();
    Label *notFoundInfo();
    QTextBrowser *webview();
    BarButtonItem *reloadButton() const { return m_reloadButton; }
    // The course buttons of a group (0: 18 holes, 1: 9 holes) in order.
    QList<RowButton *> courseButtons(int group) const;
    RowButton *reportButton(int group) const;
    // Files are being fetched.
    bool isDownloading() const { return m_downloading; }

    // The actions.
    void handleEvent(int index);
    void click(int tag);
    void downloadInCompletePlaces();
    void missingPlaceReport();
    void openEmail();
    // Builds the lists from the course files now on the device.
    void applyItem();

Q_SIGNALS:
    // The lists were built (after every download).
    void itemsApplied();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    using Download = std::function<CourseFilesService::Outcome(const StopToken &)>;
    void startDownload(Download work);
    // After a download: the courses that failed show red, and an incomplete
    // club is said.
    void downloadFinished(const CourseFilesService::Outcome &outcome);
    void loadGroup(int group, const ZRDataItem::List &courses);
    void clearGroups();
    // The course rows come right after the 18/9 switch for Tab.
    void placeRowsAfterTheSwitch();
    RowButton *courseButton(QWidget *parent, int width, int y);
    void showCourseSelectionAlert();
    void showNote(bool shown);

    StopSource m_stop;
    int m_callingModule = 0;
    bool m_isFavorites = false;
    bool m_downloading = false;
    QPointer<SegmentedControl> m_segment;
    QPointer<QScrollArea> m_scroll[2];
    QList<QPointer<RowButton>> m_buttons[2];
    QPointer<RowButton> m_report[2];
    QPointer<Label> m_title;
    QPointer<Label> m_notFound;
    QPointer<QTextBrowser> m_webview;
    BarButtonItem *m_reloadButton = nullptr;
    bool m_has9Holes = false;
    // Courses whose files the last download could not fetch or save.
    QStringList m_failedCourses;
};
