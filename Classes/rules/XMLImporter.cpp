/*
 * Loads one content module's legacy records for one language. It builds each part's file name,
 * runs the location, book item, subtitle and relief loaders, then copies subtitle labels onto the
 * book items that point to them. importWithDelegate hands the joined result to a delegate.
 */
#include "XMLImporter.h"

#include "Console.h"
#include "LegacyLoaders.h"
#include "ZRLogging.h"

#include <QHash>

QString XMLImporter::languageWord(int language)
{
    static const char *const words[] = { "english", "danish", "german", "spanish", "french", "italian",
        "dutch", "norwegian", "swedish", "finnish", "Vietnamese" };
    // The array is indexed from 0, so this guard has to come before subtracting 1.
    if (language < 1 || language > 11)
        return QString();
    return QLatin1String(words[language - 1]);
}

QString XMLImporter::fileName(int module, const QString &part, const QString &word)
{
    // Module 3, part "data" and word "english" give "3_data_english"; an empty word leaves a
    // trailing underscore, as in "3_data_".
    return QStringLiteral("%1_%2_%3").arg(module).arg(part, word);
}

LegacyRecords XMLImporter::read(int module, int language)
{
    const QString word = languageWord(language);
    LegacyRecords records;
    records.locationObjects
        = LocationLoaderBase(fileName(module, QStringLiteral("locations"), word)).locations();
    records.bookItemObjects
        = BookItemLoader(fileName(module, QStringLiteral("data"), word), module == 0).bookItems();
    records.subTitleObjects = SubtitleLoader(fileName(module, QStringLiteral("subtitles"), word)).subtitles();
    // A single relief file supplies both the horizontal and the vertical lists.
    const ReliefLoader relief(fileName(module, QStringLiteral("quick_relief"), word));
    records.reliefHorizontalObjects = relief.horizontals();
    records.reliefVerticalObjects = relief.verticals();

    // The last subtitle with an id gives its label.
    QHash<QString, QString> labels;
    for (const SubtitleBase &subtitle : records.subTitleObjects)
        labels.insert(subtitle.itemId, subtitle.label);
    // An item with no subtitle id, or an unmatched one, keeps whatever subtitle its loader gave
    // it. It is reported only when that is empty, and it stays in the records either way.
    for (BookItemBase &item : records.bookItemObjects) {
        if (item.subtitleId) {
            const auto found = labels.constFind(*item.subtitleId);
            if (found != labels.cend())
                item.subtitle = found.value();
        }
        if (item.subtitle.isEmpty()) {
            const QString message = QStringLiteral("Subtitle not found: %1").arg(item.itemId);
            Console::warning(lcRules, message);
            ZRLogging::error(message);
        }
    }
    return records;
}

bool XMLImporter::importWithDelegate(XMLImporterDelegate &delegate, int module, int language)
{
    return delegate.importer(read(module, language));
}
