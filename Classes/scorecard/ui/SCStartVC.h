#pragma once

#include "AppViewController.h"
#include "TableView.h"

#include <QPointer>

#include "AlertController.h"
class Button;
class Label;

// The root of the scorecard tab: the chosen course, up to four players, the
// button that starts or continues the round and, once rounds are archived,
// the way to the archive. Everything shown is read again from the round and
// the two list stores at each refresh; the screen keeps no data of its own.
// Main thread only.
class SCStartVC : public AppViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit SCStartVC(QObject *parent = nullptr);

    // The module was opened from the app's start screen: without a course,
    // straight to the course choice.
    void start();
    void selectCourse();
    void addPlayer();
    void startRound();
    void showArchive();
    // Re-reads the round file and shows it.
    void applyInformation();

    // The sheet of the last addPlayer, while it is shown.
    AlertController *addPlayerSheet() const { return m_sheet; }
    Label *courseLabel() const { return m_course; }
    Label *playerEmptyInfo() const { return m_playerEmptyInfo; }
    TableView *playerList() const { return m_playerList; }
    Button *startButton() const { return m_startButton; }
    Button *courseButton() const { return m_courseButton; }
    Button *addPlayerButton() const { return m_addPlayerButton; }

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    bool canEditRow(TableView *table, int row) override;
    void commitDelete(TableView *table, int row) override;
    void didSelectRow(TableView *table, int row) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void message(const QString &key);
    void pushLater(std::function<ViewController *()> make);

    Label *m_courseTitle = nullptr;
    Label *m_course = nullptr;
    Label *m_playerListTitle = nullptr;
    Label *m_addPlayerLabel = nullptr;
    Label *m_playerEmptyInfo = nullptr;
    Button *m_courseButton = nullptr;
    Button *m_addPlayerButton = nullptr;
    Button *m_startButton = nullptr;
    TableView *m_playerList = nullptr;
    QPointer<AlertController> m_sheet;
};
