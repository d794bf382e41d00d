// Builds a rules content store from its readable JSON source:
//   pinlore_rulescontent <source.json> <target.sqlite>
// The source is an object with "content_version" (a number that grows with
// every content change, so installed copies are replaced), "Locations" and
// "Combinations" in the shape of the 2023 feed. Any store error fails the
// build.
#include "Console.h"
#include "DatabaseDAO.h"
#include "RulesStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.json> <target.sqlite>\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);

    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        std::fprintf(stderr, "%s: %s at offset %d\n", argv[1], qPrintable(parseError.errorString()),
            int(parseError.offset));
        return 1;
    }
    const QJsonObject content = document.object();

    bool failed = false;
    Console::setSink([&failed](const QString &text) {
        if (text.startsWith(QLatin1String("ERROR")) || text.startsWith(QLatin1String("Core Data Error")))
            failed = true;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });

    const QString temporary = target + QStringLiteral(".building");
    QFile::remove(temporary);
    {
        auto store = RulesStore::open(temporary);
        DatabaseDAO dao(store);
        for (const QJsonValue location : content.value(QLatin1String("Locations")).toArray()) {
            if (location.isObject())
                dao.createLocation(location);
        }
        for (const QJsonValue combination : content.value(QLatin1String("Combinations")).toArray()) {
            if (combination.isObject())
                dao.createCombination(combination.toObject());
        }
        store->setContentVersion(content.value(QLatin1String("content_version")).toInteger());
        if (store->isOpen())
            store->exec("VACUUM");
    }
    if (failed) {
        QFile::remove(temporary);
        return 1;
    }
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
