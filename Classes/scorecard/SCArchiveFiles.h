#pragma once

#include <QString>
#include <QStringList>

// The files of one archived round in Documents/archive, all named by the
// round's archive id: the sheet's picture, the screen and print documents,
// the CSV and the copy of the round file. An id is only ever used as a file
// name when it is one of ours (letters, digits and dashes), so a record read
// from a list file can never name a file outside the archive or another
// round's file. Any thread (paths and file removal only).
namespace SCArchiveFiles {

inline const QString kFolder = QStringLiteral("archive");

// The endings in the order archiving writes them and deleting removes them.
const QStringList &endings();

// Whether `id` may name archive files.
bool isValidId(const QString &id);

QString folderPath();
// "<Documents>/archive/<id><ending>"; empty for an id that is not valid.
QString path(const QString &id, const QString &ending);
QString picturePath(const QString &id);

// The id a file of the archive folder belongs to: the name up to its first
// "." or "_" when one of the endings follows it ("<id>.png",
// "<id>_Print.html", and the temporary files of their atomic writes);
// empty for any other name.
QString idOfFileName(const QString &fileName);

// Removes the round's files that exist, in the order of endings(); a file
// that cannot be removed is logged. False when the id is not valid (then
// nothing is touched) or a file stayed.
bool remove(const QString &id);

} // namespace SCArchiveFiles
