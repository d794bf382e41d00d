// Every picture the app's code asks for by name is in the package, so no
// screen shows an empty place (or an invisible button) for a picture that
// was never drawn. The code is read from the source tree: each literal name
// handed to the picture look-ups, and each numbered family ("...%1") over
// the numbers its screen shows.
#include "Bundle.h"
#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString sourceFolder()
{
    return TestPaths::sourceDir() + QStringLiteral("/Classes");
}

// Name (as written, "%1" for a number) -> the files asking for it: the
// literal names handed to the look-ups, and the names that functions and
// members called "...pictureName" or "...iconName" give.
QMap<QString, QStringList> namesAskedFor()
{
    static const QRegularExpression lookup(QStringLiteral(
        R"re((?:Image::named|Bundle::pathForPicture)\(\s*(?:QStringLiteral|QLatin1String)\("([^"]+)"\))re"));
    static const QRegularExpression namer(
        QStringLiteral(R"re(\w*(?:[Pp]ictureName|[Ii]conName)\s*\([^)]*\)\s*(?:const\s*)?\n\{(.*?)\n\})re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression assigned(
        QStringLiteral(R"re(\w*PictureName\s*=([^;]*);)re"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression literal(QStringLiteral(R"re(QStringLiteral\("([^"]+)"\))re"));
    QMap<QString, QStringList> names;
    QDirIterator files(sourceFolder(), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString code = QString::fromUtf8(file.readAll());
        const QString where = path.mid(sourceFolder().size() + 1);
        for (auto it = lookup.globalMatch(code); it.hasNext();)
            names[it.next().captured(1)].append(where);
        for (const QRegularExpression *giver : { &namer, &assigned }) {
            for (auto it = giver->globalMatch(code); it.hasNext();) {
                const QString body = it.next().captured(1);
                for (auto name = literal.globalMatch(body); name.hasNext();)
                    names[name.next().captured(1)].append(where);
            }
        }
    }
    return names;
}

bool packaged(const QString &name)
{
    const QString path = Bundle::pathForPicture(name);
    return !path.isEmpty() && !QImage(path).isNull();
}

} // namespace

TEST(PackagedPictures, EveryPictureTheCodeNamesIsPackaged)
{
    // The numbers each numbered family is shown with.
    const QMap<QString, QList<int>> numbered {
        { QStringLiteral("quickSelectionButton_%1"), { 0, 1, 2, 3 } }, // fairway, green, penalty, putts
        { QStringLiteral("BackgroundGPS%1"), { 1, 2, 3 } },
        { QStringLiteral("GPSAccuracy%1"), { 1, 2, 3, 4, 5 } },
    };
    const QMap<QString, QStringList> names = namesAskedFor();
    // The scan finds the look-ups (the sheet's maker logo among them).
    ASSERT_TRUE(names.contains(QStringLiteral("Scorecard_View_Logo")));
    ASSERT_GT(names.size(), 20);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const QString &name = it.key();
        if (name.contains(u'%')) {
            ASSERT_TRUE(numbered.contains(name))
                << "a numbered picture without its numbers here: " << name.toStdString() << " in "
                << it.value().join(u' ').toStdString();
            for (int n : numbered.value(name))
                EXPECT_TRUE(packaged(name.arg(n))) << name.arg(n).toStdString();
        } else {
            EXPECT_TRUE(packaged(name))
                << name.toStdString() << " asked for in " << it.value().join(u' ').toStdString();
        }
    }
    // Given by name-giving functions (the scan reads those too).
    for (const char *name : { "imgYes", "imgNO", "holeIcon", "Ja" })
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}
