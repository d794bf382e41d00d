#pragma once

#include <QString>

// The app's own folders, as the phone gives each app: Documents for the
// user's files, Library/Caches for what can be fetched again,
// Library/Preferences for the user defaults, tmp, and the read-only package
// resources. Usable before the Qt application object exists.
// Threads: any thread; the folders are read and set under a lock. Setting
// the root while other threads save is for tests only.
class Sandbox
{
public:
    // Chooses the root from $PINLORE_HOME, else $XDG_DATA_HOME/pinlore,
    // else ~/.local/share/pinlore, makes it private and creates the standard
    // folders. From here on the process creates files 0600 and folders 0700
    // (its umask).
    static void init();

    // Tightens an existing folder that others may read: it becomes 0700 and
    // everything in it loses the group's and others' rights. A folder that
    // is private already is left as it is. A folder given as a symbolic link
    // is the folder it leads to. False (logged) when a change failed.
    static bool makePrivate(const QString &folder);

    // Points every folder at another root (tests use a temporary folder).
    static void setRoot(const QString &root);
    static QString root();

    static QString documents();
    static QString library();
    static QString caches();
    // Library/Caches/Pictures: the rule pictures, unpacked or downloaded,
    // under their bare names, apart from every other cached file.
    static QString pictures();
    static QString preferences();
    static QString tmp();

    // The package resources: $PINLORE_RESOURCES, else "Resources" beside the
    // executable or one level up (the build tree's copy, which also holds the
    // generated content), else the source tree's Resources folder.
    static QString resources();
    static void setResources(const QString &folder);

    // Documents, Documents/data, Documents/archive, Library/Caches (with
    // its Pictures), Library/Preferences and tmp. Saving a record needs its folder, so this
    // runs before anything is saved.
    static bool createStandardFolders();
};
