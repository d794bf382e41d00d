#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// The rows of a rules content store, handed out as plain values: clearing
// and refilling a store can never leave a screen holding freed objects.
// Each value carries its row id (pk) so it can be read again. Texts that
// are missing in the store are null QStrings; numbers are empty optionals.
// Plain values: copy them between threads.
namespace rules {

// The four picture sets of a rule item; the value is the stored kind.
enum class ImageSet { StrokeSmall = 1, StrokeBig = 2, MatchSmall = 3, MatchBig = 4 };

struct Image
{
    qint64 pk = 0;
    ImageSet kind = ImageSet::StrokeSmall;
    QString filename;
    QString desc;
    std::optional<qint64> interval;
    std::optional<qint64> ordering;
};

struct Subtitle
{
    qint64 pk = 0;
    QString id;
    QString label;
};

struct Location
{
    qint64 pk = 0;
    QString name;
    QString label;
    QString backgroundcolor;
    QString iconfile;
};

struct BookItem
{
    qint64 pk = 0;
    std::optional<qint64> id;
    std::optional<qint64> ordering_id;
    std::optional<qint64> stroke_only;
    QString title_stroke;
    QString text_stroke;
    QString title_match;
    QString text_match;
    QString text_stroke_image;
    QString text_match_image;
    QString iconfile;
    QString gametype;
    std::optional<Location> location;
    std::optional<Subtitle> subtitle;
    std::vector<Image> smallimages_stroke;
    std::vector<Image> bigimages_stroke;
    std::vector<Image> smallimages_match;
    std::vector<Image> bigimages_match;

    const std::vector<Image> &images(ImageSet set) const;
    std::vector<Image> &images(ImageSet set);

    // One picture set sorted ascending by file name for the rules module (0)
    // and by ordering for any other module.
    std::vector<Image> getSortedImagesByNameForSet(ImageSet set, int module) const;
};

// What a list row of a rule item shows and what opens the item: no page
// texts and no pictures, so a list of many items is cheap to make. pk reads
// the whole item (DatabaseDAO::bookItemForPk).
struct BookItemSummary
{
    qint64 pk = 0;
    std::optional<qint64> id;
    std::optional<qint64> ordering_id;
    QString title_stroke;
    QString title_match;
    QString iconfile;
    std::optional<Location> location;
    std::optional<Subtitle> subtitle;
};

// An axis item of the relief finder (Horizontal or Vertical).
struct QuickReliefItem
{
    qint64 pk = 0;
    bool horizontal = true;
    std::optional<qint64> id;
    QString label;
    QString filename;

    // The attributes that have a value, keyed by attribute name.
    QVariantMap toDictionary() const;
};

struct Combination
{
    qint64 pk = 0;
    std::optional<qint64> result;
    std::optional<QuickReliefItem> horizontal;
    std::optional<QuickReliefItem> vertical;
    std::optional<BookItem> rule;

    QVariantMap toDictionary() const;
};

// Written by the legacy import only.
struct Button
{
    qint64 pk = 0;
    QString id;
    QString label;
};

} // namespace rules
