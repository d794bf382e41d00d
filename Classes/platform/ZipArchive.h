#pragma once

#include "AppConfig.h"

#include <QString>

// Reading zip archives (minizip on zlib).
// Threads: any thread; two threads must not extract into the same folder.
class ZipArchive
{
public:
    // What one archive may unpack to. An archive over a limit is refused
    // whole, before anything is written, from its directory; what the
    // entries really inflate to is held to what the directory says.
    struct Limits
    {
        qint64 maxTotalBytes = 0;
        qint64 maxEntries = 0;
        // Unpacked size over packed size of one entry; entries up to
        // kRatioFloorBytes unpacked are not held to it.
        qint64 maxRatio = 0;

        // From the settings below.
        static Limits fromSettings();
    };
    static constexpr qint64 kRatioFloorBytes = 64 * 1024;

    // The settings of pinlore.conf, section [archives].
    static inline const ConfigKey kMaxUnpackedMegabytes { "archives", "max_unpacked_mb", "512" };
    static inline const ConfigKey kMaxEntries { "archives", "max_entries", "20000" };
    static inline const ConfigKey kMaxRatio { "archives", "max_ratio", "200" };

    // Extracts every entry below the folder (created when missing), keeping
    // the stored folder structure and replacing files that exist. Entries
    // that are links, or whose names are absolute or climb out with "..",
    // are skipped, and nothing is ever written outside the folder, also not
    // through a link already inside it. Each file takes its name only once
    // it is whole on the disk (callers mark a complete unpack themselves,
    // after the last one). YES when the
    // archive opened, kept to the limits and every entry was extracted;
    // otherwise the reason is in error. Run by a task of the executor, it
    // gives up once the task is told to stop (the app quitting), between
    // entries and within a long one, with the reason "stopped": what was
    // extracted so far stays, an entry cut short leaves nothing.
    static bool extract(
        const QString &zipPath, const QString &folder, const Limits &limits, QString *error = nullptr);
    // With the limits of the settings.
    static bool extract(const QString &zipPath, const QString &folder);
};
