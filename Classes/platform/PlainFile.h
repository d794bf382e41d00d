#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Reads the app's own files. Only a plain file is read: a named pipe, a
// device or a socket found where a file should be (planted in the home, or
// left by a tool) would block the open or the read for good, so anything
// else is refused at once, without waiting, and named in a warning (once per
// path and run). A missing file is no warning: most of the app's files
// start missing.
//
// Threads: any thread.
class PlainFile
{
public:
    enum class Status { Read, Missing, Refused, Failed };

    struct Contents
    {
        Status status = Status::Missing;
        QByteArray bytes;
        // Why the file was refused or could not be read.
        QString error;
        bool ok() const { return status == Status::Read; }
    };

    // The whole file.
    static Contents read(const QString &path);
    // Opens `file` (by its file name) for reading by the same rule, for a
    // reader that reads in pieces; false when missing, refused or failed
    // (`error` says which).
    static bool open(QFile &file, QString *error = nullptr);
    // Whether `path` is absent or a plain file, for a reader that opens the
    // file itself (QSettings); a refused one is warned about.
    static bool isAbsentOrPlain(const QString &path);
    // The same for a writer that creates `path` when it is missing (SQLite):
    // besides, a link to nowhere is refused, since the file would be created
    // wherever it points.
    static bool isAbsentOrPlainToCreate(const QString &path);

private:
    static void warnRefused(const QString &path, const QString &what);
};
