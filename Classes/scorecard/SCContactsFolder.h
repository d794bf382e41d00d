#pragma once

#include "VCardReader.h"

#include <QList>
#include <QString>

// The address book of the desktop: the user's contacts as vCard files in a
// folder (or one file) named by the user default "SCContactsFolder"; without
// it, the contacts folder under the XDG data folder
// ($XDG_DATA_HOME/contacts, else ~/.local/share/contacts) when it exists.
// Contacts are read from every .vcf/.vcard file below it, a bounded number
// of files and levels deep, and listed by name.
//
// Threads: location() and setLocation() on the main thread (user
// defaults); contactsIn() on any thread (a worker reads the files).
namespace SCContactsFolder {

inline const QString kSettingKey = QStringLiteral("SCContactsFolder");

constexpr int kMaxFiles = 2000;
// Contacts listed at most, from all files together: an address book, not
// whatever a folder of many files can hold.
constexpr int kMaxContacts = VCardReader::kMaxContacts;
constexpr int kMaxDepth = 4;

struct Contact
{
    QString givenName;
    QString familyName;
    // "given family" trimmed, or the formatted name when both are empty.
    QString displayName() const;
};

// The folder or file to read, or an empty text when there is none.
QString location();
void setLocation(const QString &path);
// The XDG contacts folder when it exists, else an empty text.
QString defaultLocation();
// Where a dialog to choose the contacts opens: the folder chosen before
// (or the folder of the file chosen before), else the XDG contacts folder,
// else the user's home, never the program's working folder.
QString dialogStart();

// Every contact with a name, sorted by display name (case-insensitive).
QList<Contact> contactsIn(const QString &path);

} // namespace SCContactsFolder
