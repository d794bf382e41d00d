#pragma once

#include "AppViewController.h"
#include "ClubContact.h"

#include <QPointer>
#include <QUrl>

class Label;
class QAbstractScrollArea;
class QScrollArea;
class RowButton;

// Told when the club information tab's table was pulled back to its top, so
// that the club screen scrolls again.
class ClubDetailDelegate
{
public:
    virtual ~ClubDetailDelegate() = default;
    virtual void scrollViewDidReachTop(QAbstractScrollArea *scrollView) = 0;
};

// The club information tab of the club screen: rows for the number of
// holes, the address (always), the telephone number, the e-mail address and
// the web site, each only when the club has it. The address opens the club
// map, the number is dialled, the e-mail address gets a mail, the web site
// opens in the desktop's browser after a confirmation. A button below the
// rows reports missing or wrong data. Main thread only.
class ClubDetailViewController : public AppViewController
{
    Q_OBJECT

public:
    explicit ClubDetailViewController(QObject *parent = nullptr);
    ~ClubDetailViewController() override;

    static ClubDetailViewController *viewController();

    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }
    bool isFavorites() const { return m_isFavorites; }
    void setIsFavorites(bool favorites) { m_isFavorites = favorites; }
    bool isFromGolfGuide() const { return m_isFromGolfGuide; }
    void setIsFromGolfGuide(bool fromGuide) { m_isFromGolfGuide = fromGuide; }

    // Not owned; the club screen clears it before it goes.
    void setDelegate(ClubDetailDelegate *delegate) { m_delegate = delegate; }
    ClubDetailDelegate *delegate() const { return m_delegate; }
    // The table of the rows.
    QScrollArea *tableView();
    // A scroll of the table: at or above its top the delegate is told.
    void scrollViewDidScroll(int offset);

    // The rows shown, in order.
    const std::vector<ClubContact::DetailRow> &rows() const { return m_rows; }
    // The row widget of row `index` (its text in a Label child).
    QWidget *rowView(int index) const;
    RowButton *reportButton();
    // The web address waiting for the confirmation.
    QUrl safariURL() const { return m_safariURL; }

    // What a tap on a row does, by its kind; the holes row does nothing.
    void selectRow(int index);
    void openMapWithIndex(int index);
    void phoneCall();
    void openEmail();
    void openWeb();
    void reportButtonTapped();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createRows(QWidget *column);

    ClubDetailDelegate *m_delegate = nullptr;
    QPointer<QScrollArea> m_tableView;
    int m_callingModule = 0;
    bool m_isFavorites = false;
    bool m_isFromGolfGuide = false;
    std::vector<ClubContact::DetailRow> m_rows;
    QList<QPointer<QWidget>> m_rowViews;
    QPointer<RowButton> m_report;
    QUrl m_safariURL;
};
