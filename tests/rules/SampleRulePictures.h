#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

// Paints the rule pictures the sample rule books name into a cache folder,
// the way the picture archives and downloads leave them: a plain file and
// its "@3x" file (three times the size), a "_PORTRAIT" variant for one big
// picture, and nothing for "missing_picture.png". Sizes are fixed so tests
// can compute what a page shows: small 100×60, icons 118×86, big 320×168
// (portrait variant 320×240); every "@3x" file three times that.
namespace rulestest {

inline void paintPicture(const QString &path, int width, int height, QColor colour, int mark)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    const int r = qMin(width, height) / 5;
    for (int i = 0; i <= mark % 4; ++i)
        painter.drawEllipse(QPoint(width / 5 + i * width / 5, height / 2), r, r);
    painter.end();
    image.save(path, "PNG");
}

inline void writeSampleRulePictures(const QString &folder, int scale = 1)
{
    QDir().mkpath(folder);
    struct Kind
    {
        QStringList names;
        int width;
        int height;
        QColor colour;
    };
    const Kind kinds[] = {
        { { "small_001-1", "small_003-1", "small_003-2", "small_004-1", "small_004-2", "small_004-3",
              "small_020-1", "small_020-m1" },
            100, 60, QColor("#5c8a5c") },
        { { "icon_001", "icon_002", "icon_003", "icon_004", "icon_012", "icon_013", "icon_014", "icon_015",
              "icon_020", "icon_021", "icon_022", "icon_048", "loc_general", "loc_green", "loc_penalty",
              "loc_teeing" },
            118, 86, QColor("#607d8b") },
        { { "big_001-1", "big_003-1", "big_003-2", "big_003-3", "big_020-m1", "big_048-4L", "big_048-4R" },
            320, 168, QColor("#2e7d32") },
    };
    int mark = 0;
    for (const Kind &kind : kinds) {
        for (const QString &name : kind.names) {
            const int w = kind.width * scale;
            const int h = kind.height * scale;
            paintPicture(folder + "/" + name + ".png", w, h, kind.colour, mark);
            paintPicture(folder + "/" + name + "@3x.png", w * 3, h * 3, kind.colour, mark);
            ++mark;
        }
    }
    paintPicture(folder + "/big_001-1@3x_PORTRAIT.png", 960 * scale, 720 * scale, QColor("#8d6e63"), 0);
}

} // namespace rulestest
