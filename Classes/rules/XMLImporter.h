#pragma once

#include "LegacyRecords.h"

#include <QString>

// Told what an import read; answers whether it stored the records.
class XMLImporterDelegate
{
public:
    virtual ~XMLImporterDelegate() = default;
    virtual bool importer(const LegacyRecords &records) = 0;
};

// Reads the four legacy XML files of a content module and language from the
// package ("<module>_<part>_<language word>.xml") and joins the subtitles'
// labels into the rule items.
// Any thread; an instance is used by one thread.
class XMLImporter
{
public:
    // The word the file names carry for an interface language index 1-11
    // ("english" ... "finnish", "Vietnamese"); any other index gives "".
    static QString languageWord(int language);
    static QString fileName(int module, const QString &part, const QString &word);

    // Reads the files, joins subtitles and hands the records to the delegate;
    // returns the delegate's answer.
    bool importWithDelegate(XMLImporterDelegate &delegate, int module, int language);

    // Reads without handing over (the part importWithDelegate starts with).
    static LegacyRecords read(int module, int language);
};
