// Draws the sample rule pictures and packs the two picture archives:
//   pinlore_rulepictures <content.json> <resources folder> <pictures folder>
// Every picture named in the content ("filename", "iconfile") becomes a
// small PNG labelled as Pinlore sample content. normal_images.zip holds the
// plain names, retina_images.zip the "@3x" names plus the marker picture
// that tells the app the archives were unpacked; each archive keeps its
// pictures in a folder named like itself. The single pictures also go to
// the pictures folder, where the loopback file store serves them.
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>

#include <zip.h>

#include <cstdio>

namespace {

void collect(const QJsonValue &value, QSet<QString> &names)
{
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            collect(element, names);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if ((it.key() == QLatin1String("filename") || it.key() == QLatin1String("iconfile"))
                && it.value().isString())
                names.insert(it.value().toString());
            else
                collect(it.value(), names);
        }
    }
}

// The same name rule as the app's rule book: the last four characters (a
// dot and a three-letter extension) give way to "@3x." and the extension.
QString retinaName(const QString &name)
{
    const QString extension = name.section(QLatin1Char('.'), -1);
    const QString stem = name.size() >= 5 ? name.left(name.size() - 4) : name;
    return stem + QStringLiteral("@3x.") + extension;
}

QByteArray draw(const QString &name, int size)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(
        QColor(40 + quint8(digest[0]) % 120, 90 + quint8(digest[1]) % 120, 60 + quint8(digest[2]) % 120));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(size / 8);
    painter.setFont(font);
    painter.drawText(image.rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
        QStringLiteral("Pinlore sample\n") + name);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool writeZip(const QString &path, const QString &folder, const QList<QPair<QString, QByteArray>> &files)
{
    const QString temporary = path + QStringLiteral(".part");
    zipFile zip = zipOpen64(QFile::encodeName(temporary).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &[name, bytes] : files) {
        zip_fileinfo info = {};
        // A fixed time keeps the archive the same from build to build.
        info.tmz_date = { 0, 0, 12, 1, 0, 2023 };
        const QByteArray entry = (folder + QLatin1Char('/') + name).toUtf8();
        ok = ok
            && zipOpenNewFileInZip64(
                   zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0)
                == ZIP_OK
            && zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    QFile::remove(path);
    return ok && QFile::rename(temporary, path);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <content.json> <resources folder> <pictures folder>\n", argv[0]);
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    QSet<QString> names;
    collect(QJsonDocument::fromJson(source.readAll()).object(), names);
    // Named by the sample content on purpose to show a picture that is missing.
    names.remove(QStringLiteral("missing_picture.png"));
    QStringList sorted(names.begin(), names.end());
    sorted.sort();

    const QString pictures = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(pictures);
    QList<QPair<QString, QByteArray>> normal;
    QList<QPair<QString, QByteArray>> retina;
    for (const QString &name : sorted) {
        normal.append({ name, draw(name, 64) });
        retina.append({ retinaName(name), draw(name, 192) });
    }
    retina.append({ QStringLiteral("big_048-4L@3x_PORTRAIT.png"),
        draw(QStringLiteral("big_048-4L@3x_PORTRAIT.png"), 192) });
    for (const auto &list : { normal, retina }) {
        for (const auto &[name, bytes] : list) {
            QFile file(pictures + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "%s: cannot write\n", qPrintable(file.fileName()));
                return 1;
            }
        }
    }
    const QString resources = QString::fromLocal8Bit(argv[2]);
    if (!writeZip(resources + QStringLiteral("/normal_images.zip"), QStringLiteral("normal_images"), normal)
        || !writeZip(
            resources + QStringLiteral("/retina_images.zip"), QStringLiteral("retina_images"), retina)) {
        std::fprintf(stderr, "cannot write the picture archives in %s\n", argv[2]);
        return 1;
    }
    return 0;
}
