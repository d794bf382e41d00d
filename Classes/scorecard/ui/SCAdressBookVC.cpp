/*
 * Builds two screens: a contact picker that lists the contacts handed to it, and the address-book
 * screen that reads the contacts folder on a worker thread. Back on the main queue, the screen
 * stores the contacts, emits accessAnswered and, after kPickerDelay, embeds the picker in its own
 * layout. A tap on a picker row reaches the screen as a row index, which becomes a player record
 * for the player settings screen unless that player is already listed. A stop source, requested in
 * the destructor, and QPointer checks keep late results from reaching a destroyed screen.
 */
#include "SCAdressBookVC.h"

#include "Button.h"
#include "Executor.h"
#include "FocusHandOver.h"
#include "Fonts.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCPlayerSettingsVC.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
#include "ScorecardScreens.h"
#include "TableViewCell.h"
#include "ViewControllerAlerts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>

SCContactPickerVC::SCContactPickerVC(QList<SCContactsFolder::Contact> contacts, QObject *parent)
    : ViewController(parent)
    , m_contacts(std::move(contacts))
{ }

void SCContactPickerVC::viewDidLoad()
{
    QWidget *root = view();
    // The contacts screen's colours and title, so that the picker reads as
    // the next step of that screen.
    ScorecardScreens::styleScreen(root, QStringLiteral("SCContactPicker"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(12, 12, 12, 12);
    // No Cancel of its own: the picker stands inside the contacts screen,
    // whose navigation bar's back button (and Escape) leaves it.
    m_title = new Label(Localization::text(QStringLiteral("233-SelectTeamMates")), root);
    m_title->setObjectName(QStringLiteral("pickerTitle"));
    m_title->setNumberOfLines(0);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextColor(Qt::white);
    m_title->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    layout->addWidget(m_title);
    m_list = new TableView(root);
    m_list->setObjectName(QStringLiteral("contacts"));
    m_list->setBackgroundColor(Qt::transparent);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setRowHeight(50);
    m_list->setDataSource(this);
    m_list->setDelegate(this);
    layout->addWidget(m_list, 1);
    m_list->reloadData();
}

int SCContactPickerVC::numberOfRows(TableView *)
{
    return int(m_contacts.size());
}

TableViewCell *SCContactPickerVC::cellForRow(TableView *table, int row)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("Contact"));
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("Contact"));
        // The rows of the app's lists: white at 0.9 over the screen.
        cell->setBackgroundColor(QColor(255, 255, 255, 230));
        cell->textLabel()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    }
    // value() yields a default-constructed contact for a row outside the list instead of failing.
    cell->textLabel()->setText(m_contacts.value(row).displayName());
    return cell;
}

void SCContactPickerVC::didSelectRow(TableView *table, int row)
{
    // Deselects without animation so the tapped row does not stay highlighted behind the next
    // screen.
    table->deselectRow(row, false);
    choose(row);
}

void SCContactPickerVC::choose(int row)
{
    // A row outside the list, for example from a direct call to choose(), emits nothing.
    if (row >= 0 && row < m_contacts.size())
        Q_EMIT didSelectContact(row);
}

void SCContactPickerVC::cancel()
{
    Q_EMIT didCancel();
}

SCAdressBookVC::SCAdressBookVC(QObject *parent)
    : AppViewController(parent)
{ }

SCAdressBookVC::~SCAdressBookVC()
{
    // Both the worker and its queued main-thread callback check this source's token, so a read
    // still running drops its result instead of touching the destroyed screen.
    m_stop.requestStop();
}

void SCAdressBookVC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    ScorecardScreens::styleScreen(root, QStringLiteral("SCAdressBook"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(12, 24, 12, 12);
    m_title = new Label(Localization::text(QStringLiteral("233-SelectTeamMates")), root);
    m_title->setObjectName(QStringLiteral("lblAddressBookTitle"));
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    m_title->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    layout->addWidget(m_title);
    m_folderButton = ScorecardScreens::makeButton(
        Localization::text(QStringLiteral("ChooseContactsFolder")), QStringLiteral("folderButton"));
    layout->addSpacing(24);
    layout->addWidget(m_folderButton);
    layout->addStretch(1);
    connect(m_folderButton, &Button::clicked, this, &SCAdressBookVC::chooseContactsFolder);
    // Reads the folder on load, so the picker opens by itself when contacts are found.
    requestAccess();
}

void SCAdressBookVC::requestAccess()
{
    const QString location = SCContactsFolder::location();
    // The callbacks run later, possibly after the screen is gone; QPointer turns null then and the
    // token reports the stop.
    const QPointer<SCAdressBookVC> self(this);
    const StopToken stop = m_stop.token();
    const bool started = Executor::shared().run(
        [location, self, stop](const StopToken &token) {
            QList<SCContactsFolder::Contact> contacts = SCContactsFolder::contactsIn(location);
            // Stopped while reading: nothing is posted to the main queue.
            if (token.stopRequested())
                return;
            MainQueue::async([self, stop, contacts = std::move(contacts)] {
                if (!self || stop.stopRequested())
                    return;
                self->m_contacts = contacts;
                // An empty folder and an unreadable one both count as refused access.
                const bool granted = !contacts.isEmpty();
                Q_EMIT self->accessAnswered(granted);
                if (!granted)
                    return; // as a refused access: the screen keeps its title
                // After the delay the screen may be gone, hence the check; chooseFromAdressbook
                // itself ignores a second call while a picker is up.
                MainQueue::after(kPickerDelay, [self] {
                    if (self)
                        self->chooseFromAdressbook();
                });
            });
        },
        stop);
    // When the executor refuses the task, accessAnswered still fires (false) so anyone waiting on
    // it gets an answer.
    if (!started)
        Q_EMIT accessAnswered(false);
}

void SCAdressBookVC::chooseFromAdressbook()
{
    // At most one picker, and none for an empty list.
    if (m_picker || m_contacts.isEmpty())
        return;
    auto *picker = new SCContactPickerVC(m_contacts, this);
    // The row indexes the screen's list of contacts, which the picker was built from.
    connect(picker, &SCContactPickerVC::didSelectContact, this,
        [this](int row) { contactPickerDidSelect(m_contacts.value(row), row); });
    connect(picker, &SCContactPickerVC::didCancel, this, &SCAdressBookVC::contactPickerDidCancel);
    m_picker = picker;
    // The picker takes the place of the screen's content, under its title
    // bar and over the tab bar, and stays there: going back from the name
    // entry shows the contacts again. It brings the title itself.
    addChildViewController(picker);
    // Relies on the root layout being the QVBoxLayout created in viewDidLoad.
    auto *layout = static_cast<QVBoxLayout *>(view()->layout());
    layout->setContentsMargins(0, 0, 0, 0);
    // Index 0 with stretch 1 puts the picker above the hidden title and button and gives it all
    // the free height.
    layout->insertWidget(0, picker->view(), 1);
    // The transition brackets give the embedded picker its appearance callbacks as a pushed screen
    // would get them.
    picker->beginAppearanceTransition(true, false);
    picker->view()->show();
    picker->endAppearanceTransition();
    // The arrow keys go through the contacts at once.
    FocusHandOver::toScreen(m_folderButton, picker);
    m_title->hide();
    m_folderButton->hide();
}

void SCAdressBookVC::contactPickerDidSelect(const SCContactsFolder::Contact &contact, int row)
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty(SCRecordKeys::kName, ScorecardScreens::trimmedName(contact.displayName()));
    // A number of the chosen contact; nothing reads it back.
    record->addDoubleProperty(SCRecordKeys::kAddressBookId, double(row + 1));
    // The record is checked against the round's player list before any screen is shown.
    if (SCRoundDC::sharedInstanceOf().playerIsAlreadyInList(record)) {
        // Over the picker while it is up.
        ViewControllerAlerts::showOkAlertWithMessage(
            this, Localization::text(QStringLiteral("79-PlayerAlreadyInList")));
        return;
    }
    auto *settings = new SCPlayerSettingsVC;
    settings->setData(record);
    // Without a navigation controller the unowned settings screen is deleted rather than left
    // behind.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(settings, false);
    else
        delete settings;
}

void SCAdressBookVC::contactPickerDidCancel()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void SCAdressBookVC::chooseContactsFolder()
{
    const QString start = SCContactsFolder::dialogStart();
    const QString file
        = QFileDialog::getOpenFileName(view(), Localization::text(QStringLiteral("ChooseContactsFolder")),
            start, QStringLiteral("vCard (*.vcf *.vcard)"));
    // A cancelled dialog returns an empty name; the folder stays as it was.
    if (file.isEmpty())
        return;
    // The chosen file's folder, not the file, becomes the contacts location, and the folder is
    // read again.
    SCContactsFolder::setLocation(QFileInfo(file).absolutePath());
    requestAccess();
}
