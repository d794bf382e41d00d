#pragma once

#include <QString>

// Reading zip archives (minizip on zlib).
// Threads: any thread; two threads must not extract into the same folder.
class ZipArchive
{
public:
    // Extracts every entry below the folder (created when missing), keeping
    // the stored folder structure and replacing files that exist. Entries
    // that are links, or whose names are absolute or climb out with "..",
    // are skipped, and nothing is ever written outside the folder, also not
    // through a link already inside it. YES when the archive opened and every
    // entry was extracted.
    static bool extract(const QString &zipPath, const QString &folder);
};
