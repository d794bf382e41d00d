/*
 * Reads contact names from one vCard file or a folder tree. contactsIn either reads the single
 * file or lets readFolder walk the folder depth-first in name order, sending each vCard file to
 * readFile. readFile parses it with VCardReader and appends the contacts that have a name. The
 * file count and the contact list are passed through the recursion by reference, so kMaxFiles and
 * kMaxContacts cap the whole walk, not each folder. location() and setLocation() keep the chosen
 * path in the user defaults.
 */
#include "SCContactsFolder.h"

#include "UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace SCContactsFolder {

namespace {

bool isVCardFile(const QFileInfo &info)
{
    // The suffix check ignores case, so "A.VCF" counts.
    const QString suffix = info.suffix().toLower();
    return info.isFile() && (suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard"));
}

void readFile(const QString &path, QList<Contact> &contacts)
{
    // The cap is checked before opening, so no more files are read once the list is full.
    if (contacts.size() >= kMaxContacts)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // At most VCardReader::kMaxBytes bytes of a file are parsed; the rest is ignored.
    for (const VCardReader::Contact &card : VCardReader::read(file.read(VCardReader::kMaxBytes))) {
        if (contacts.size() >= kMaxContacts)
            return;
        Contact contact { card.givenName, card.familyName };
        // The formatted name is used only when both name parts are empty. It is put in givenName
        // so that displayName() returns it trimmed.
        if (card.givenName.isEmpty() && card.familyName.isEmpty())
            contact.givenName = card.formattedName;
        if (!contact.displayName().isEmpty())
            contacts.append(contact);
    }
}

void readFolder(const QDir &folder, int depth, int &files, QList<Contact> &contacts)
{
    // Unreadable entries are filtered out. Sorting by name makes the same files fall within the
    // caps on every run.
    const QFileInfoList entries
        = folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (files >= kMaxFiles || contacts.size() >= kMaxContacts)
            return;
        if (entry.isSymLink())
            continue; // never leave the folder, never loop
        if (entry.isDir()) {
            // The root is depth 0, so the walk goes into four levels of subfolders.
            if (depth < kMaxDepth)
                readFolder(QDir(entry.filePath()), depth + 1, files, contacts);
        } else if (isVCardFile(entry)) {
            // A file counts toward kMaxFiles even if it cannot be opened or holds no contacts.
            ++files;
            readFile(entry.filePath(), contacts);
        }
    }
}

} // namespace

QString Contact::displayName() const
{
    // A missing part leaves no stray space: "Ann" and "" give "Ann".
    return (givenName + QLatin1Char(' ') + familyName).trimmed();
}

QString defaultLocation()
{
    // An unset or empty XDG_DATA_HOME falls back to ~/.local/share.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = data + QStringLiteral("/contacts");
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString location()
{
    const QString chosen = UserDefaults::standard().stringForKey(kSettingKey);
    // An empty setting means the default location.
    return chosen.isEmpty() ? defaultLocation() : chosen;
}

QString dialogStart()
{
    const QFileInfo chosen(location());
    // A chosen path that no longer exists falls through to the home folder.
    if (!chosen.filePath().isEmpty() && chosen.exists())
        return chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    return QDir::homePath();
}

void setLocation(const QString &path)
{
    UserDefaults::standard().setObject(path, kSettingKey);
    UserDefaults::standard().synchronize();
}

QList<Contact> contactsIn(const QString &path)
{
    QList<Contact> contacts;
    if (path.isEmpty())
        return contacts;
    const QFileInfo info(path);
    if (info.isDir()) {
        int files = 0;
        readFolder(QDir(path), 0, files, contacts);
    } else if (info.isFile())
        readFile(path, contacts);
    // The stable sort keeps equal names, such as two "Ann Lee", in the order they were read.
    std::stable_sort(contacts.begin(), contacts.end(), [](const Contact &a, const Contact &b) {
        return a.displayName().compare(b.displayName(), Qt::CaseInsensitive) < 0;
    });
    return contacts;
}

} // namespace SCContactsFolder
