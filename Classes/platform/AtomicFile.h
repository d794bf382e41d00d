#pragma once

#include <QByteArray>
#include <QString>

// The one way the app writes its files. The new content goes to a temporary
// file beside the target (mode 0600); every write, the flush to the disk and
// the close are checked, and only then is the temporary file renamed over
// the target. On any failure the temporary file goes, the target keeps its
// old content, and the failure is reported through FileFailure ("Not saved:
// <file>: <reason>"). A full disk never leaves an empty or half file.
//
// (QSaveFile is not used: in Qt 6.4 its commit() can report success after
// the final flush of its buffer failed, which left 0-byte files.)
//
// Threads: any thread; one object belongs to one thread at a time.
class AtomicFile
{
public:
    enum class Replace { Existing, Never };

    explicit AtomicFile(const QString &path, Replace replace = Replace::Existing);
    // An uncommitted write is thrown away; the target stays as it was.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file. The target's folder must exist.
    bool open();
    // False once any write failed; later writes are ignored.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes to the disk and puts the file in place. False (and reported)
    // when anything on the way failed; with Replace::Never also when the
    // target exists by then.
    bool commit();
    // Drops the write without a report (the caller gave up on it).
    void cancel();

    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // Opens, writes `bytes` and commits. `reason` receives the failure's
    // reason when given.
    static bool write(const QString &path, const QByteArray &bytes, QString *reason = nullptr);
    // Copies a file in pieces, with the same guarantees for `destination`.
    static bool copy(const QString &source, const QString &destination, QString *reason = nullptr);
    // Appends to a log-like file (created 0600). A failed append cuts the
    // file back to its old length, so no half line stays. Reported like a
    // failed save. A symbolic link or anything but a plain file at `path`
    // is refused, never followed or created through.
    static bool append(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

private:
    void fail(const QString &reason);
    void discard();

    QString m_path;
    Replace m_replace;
    QByteArray m_temporary;
    int m_fd = -1;
    QString m_error;
    bool m_reported = false;
};
