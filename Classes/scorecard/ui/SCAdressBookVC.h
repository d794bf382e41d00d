#pragma once

#include "AppViewController.h"
#include "SCContactsFolder.h"
#include "StopToken.h"
#include "TableView.h"

#include <QPointer>

class Button;
class Label;

// The contact picker over the contacts of the vCard folder, in the contacts
// screen: its title, one row per contact in the look of the app's lists, a
// tap chooses it; cancel() leaves the contacts screen, as the screen's back
// button does. Main thread only.
class SCContactPickerVC : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit SCContactPickerVC(QList<SCContactsFolder::Contact> contacts, QObject *parent = nullptr);

    TableView *list() const { return m_list; }
    Label *titleLabel() const { return m_title; }
    const QList<SCContactsFolder::Contact> &contacts() const { return m_contacts; }
    void choose(int row);
    void cancel();

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    bool canEditRow(TableView *, int) override { return false; }
    void didSelectRow(TableView *table, int row) override;

Q_SIGNALS:
    void didSelectContact(int row);
    void didCancel();

protected:
    void viewDidLoad() override;

private:
    QList<SCContactsFolder::Contact> m_contacts;
    TableView *m_list = nullptr;
    Label *m_title = nullptr;
};

// Choosing a player from the address book. The desktop's address book is
// the vCard folder of SCContactsFolder; finding contacts there stands for
// the access being granted, and the picker then opens 1 s later in this
// screen's place (its bars stay) until the screen goes. Without contacts
// the screen stays with its title (the refused access), offering to choose
// another folder or file. Main thread only.
class SCAdressBookVC : public AppViewController
{
    Q_OBJECT

public:
    explicit SCAdressBookVC(QObject *parent = nullptr);
    ~SCAdressBookVC() override;

    static constexpr double kPickerDelay = 1.0;

    void chooseFromAdressbook();
    void contactPickerDidSelect(const SCContactsFolder::Contact &contact, int row);
    void contactPickerDidCancel();
    // Lets the user pick a vCard file; its folder becomes the contacts folder.
    void chooseContactsFolder();
    // Reads the contacts folder on a worker; found contacts open the picker.
    void requestAccess();

    SCContactPickerVC *peoplePicker() const { return m_picker; }
    Label *titleLabel() const { return m_title; }
    const QList<SCContactsFolder::Contact> &contacts() const { return m_contacts; }

Q_SIGNALS:
    // The contacts folder was read (tests wait for it).
    void accessAnswered(bool granted);

protected:
    void viewDidLoad() override;

private:
    Label *m_title = nullptr;
    Button *m_folderButton = nullptr;
    QPointer<SCContactPickerVC> m_picker;
    QList<SCContactsFolder::Contact> m_contacts;
    StopSource m_stop;
};
