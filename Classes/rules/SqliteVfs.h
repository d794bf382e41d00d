#pragma once

#include <QtGlobal>

// SQLite's file layer for the app's database files in its home (the rules
// content stores and their search indexes): two shims over the system's
// default one, chosen by name when a file is opened.
//
// plain() opens a file (the database and its journal alike) only when it
// is a plain file, or when it is absent and to be created: a named pipe
// where a store or its journal should be would hold SQLite's open for good.
// A symbolic link there is refused too, wherever it points: the app's
// files are opened by the names it gave them, and through a link SQLite
// would write (and make its journal) wherever the link points, outside the
// home. A refused file fails to open (SQLITE_CANTOPEN) and is named in a
// warning.
//
// checked() does the same, and keeps a checksum of every page of the
// database file in the page's last kReservedBytes bytes, which the file
// reserves for it (made with SQLITE_FCNTL_RESERVE_BYTES before its first
// page is written). Every page is checked as it is read: a page that
// changed on the disk, a truncated file or a page moved elsewhere fails the
// read with SQLITE_IOERR_DATA instead of giving other rows. For files that
// are built again when damaged (the search index).
//
// Threads: any.
class SqliteVfs
{
public:
    static constexpr int kReservedBytes = 8;

    // The names to open with; null when SQLite could not be loaded (an open
    // then fails, as it would have).
    static const char *plain();
    static const char *checked();

    // A page of a checked file: `size` bytes, the checksum in its last
    // kReservedBytes, `number` counted from 1.
    static bool isPageIntact(const unsigned char *page, qsizetype size, quint64 number);
    static void stampPage(unsigned char *page, qsizetype size, quint64 number);
};
