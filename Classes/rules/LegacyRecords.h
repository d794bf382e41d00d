#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// Plain records read from the package's legacy XML content files, before
// they are written into a content store.

struct LocationBase
{
    QString name;
    QString text; // the label
    QString colorCode; // the colour as written ("#RRGGBB")
    QColor color = QColor(Qt::transparent);
    QString iconName;
};

struct SubtitleBase
{
    QString itemId;
    QString label;
};

struct BookItemImage
{
    QString filename;
    QString description;
    qint64 interval = 0;
    qint64 ordering = 0;
};

struct BookItemBase
{
    qint64 itemId = 0;
    QString location; // the location's name
    std::optional<QString> subtitleId;
    QString subtitle; // the subtitle's label, joined in by the importer
    QString icon;
    bool strokeOnly = true;
    QString strokeTitle;
    QString strokeText;
    QString strokeBigImageText;
    QString matchTitle;
    QString matchText;
    QString matchBigImageText;
    std::vector<BookItemImage> strokeSmallImages;
    std::vector<BookItemImage> strokeBigImages;
    std::vector<BookItemImage> matchSmallImages;
    std::vector<BookItemImage> matchBigImages;
};

struct CombinationBase
{
    qint64 vertical = 0;
    qint64 horizontal = 0;
    qint64 rule = 0;
    bool result = false;
};

struct ReliefItem
{
    qint64 itemId = -1;
    QString label;
    QString filename;
    std::vector<CombinationBase> combinations;
};

// What one import read, by kind; a file that was missing or unreadable
// leaves its lists empty.
struct LegacyRecords
{
    std::vector<LocationBase> locationObjects;
    std::vector<BookItemBase> bookItemObjects;
    std::vector<SubtitleBase> subTitleObjects;
    std::vector<ReliefItem> reliefHorizontalObjects;
    std::vector<ReliefItem> reliefVerticalObjects;
};
