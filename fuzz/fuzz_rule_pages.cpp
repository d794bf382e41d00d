// The rule page builder over outside bytes: the texts of a rule item (from
// the remote rule book) and the bytes of its pictures (from downloads). The
// input is split at the first four NUL bytes into title, text, picture text
// and caption; the rest is every picture's file.
#include "Console.h"
#include "RulePageBuilder.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        Console::setSink([](const QString &) {});
        return true;
    }();
    (void)quiet;

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> parts = input.split('\0');
    while (parts.size() < 5)
        parts.append(QByteArray());
    const QByteArray picture = parts.mid(4).join('\0');

    rules::BookItem item;
    item.id = 48;
    item.title_stroke = QString::fromUtf8(parts[0]);
    item.title_match = QString::fromUtf8(parts[0]);
    item.text_stroke = QString::fromUtf8(parts[1]);
    item.text_match = QString::fromUtf8(parts[1]);
    item.text_stroke_image = QString::fromUtf8(parts[2]);
    for (rules::ImageSet set : { rules::ImageSet::StrokeSmall, rules::ImageSet::StrokeBig }) {
        rules::Image image;
        image.kind = set;
        image.filename = QStringLiteral("fuzz.png");
        image.desc = QString::fromUtf8(parts[3]);
        image.interval = 3;
        item.images(set).push_back(image);
    }

    RulePageBuilder::Environment env;
    env.readTemplate = [](const QString &name) {
        return QStringLiteral("<script nonce='$NONCE$'>$BIG_IMAGES_DESCR$</script>$TITLE$$TEXT$$SMALL_IMAGES$"
                              "$BIG_IMAGES$$BUTTON_VIDEO$ ")
            + name;
    };
    env.readCachedPicture = [&picture](const QString &) { return picture; };
    env.readPackagePicture = [&picture](const QString &) { return picture; };
    env.translate = [](const QString &key) { return key; };
    env.hasVideo = [](qint64) { return true; };
    env.increased = [](double size, double) { return size; };
    env.prioritize = [](const QStringList &) {};
    env.nonce = [] { return QStringLiteral("n"); };
    for (int gameType : { 1, 2 }) {
        for (bool landscape : { false, true }) {
            const QString page = RulePageBuilder::build(item, { gameType, 0, landscape, 320, QString() }, env);
            // A caption can never end the page's script early.
            const qsizetype scriptEnd = page.indexOf(QLatin1String("</script>"));
            if (scriptEnd >= 0 && page.lastIndexOf(QLatin1String("<script"), scriptEnd) != 0)
                __builtin_trap();
        }
    }
    return 0;
}
