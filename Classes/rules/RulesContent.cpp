/*
 * Implements the picture-set accessors and dictionary conversions of the rule content values.
 * `images` maps each ImageSet to its vector, and the non-const overload reuses the const switch.
 * The sorted copy and `toDictionary` build new values without touching the item.
 */
#include "RulesContent.h"

#include "ContentModule.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace rules {

const std::vector<Image> &BookItem::images(ImageSet set) const
{
    switch (set) {
    case ImageSet::StrokeSmall:
        return smallimages_stroke;
    case ImageSet::StrokeBig:
        return bigimages_stroke;
    case ImageSet::MatchSmall:
        return smallimages_match;
    case ImageSet::MatchBig:
        // MatchBig breaks out so that the return after the switch also covers any value outside
        // the four enumerators.
        break;
    }
    return bigimages_match;
}

std::vector<Image> &BookItem::images(ImageSet set)
{
    // The reference points at a member of this non-const item, so dropping const yields a writable
    // vector of it.
    return const_cast<std::vector<Image> &>(std::as_const(*this).images(set));
}

std::vector<Image> BookItem::getSortedImagesByNameForSet(ImageSet set, int module) const
{
    // A copy: sorting never reorders the item's own set.
    std::vector<Image> sorted = images(set);
    if (module == ContentModule::kRules) {
        std::stable_sort(sorted.begin(), sorted.end(), [](const Image &a, const Image &b) {
            return QString::compare(a.filename, b.filename, Qt::CaseSensitive) < 0;
        });
    } else {
        // A missing ordering sorts first, as a missing value does in the
        // store's own sorting.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Image &a, const Image &b) {
            return a.ordering.value_or(std::numeric_limits<qint64>::min())
                < b.ordering.value_or(std::numeric_limits<qint64>::min());
        });
    }
    return sorted;
}

QVariantMap QuickReliefItem::toDictionary() const
{
    QVariantMap map;
    if (id)
        map.insert(QStringLiteral("id"), *id);
    if (!label.isNull())
        map.insert(QStringLiteral("label"), label);
    if (!filename.isNull())
        map.insert(QStringLiteral("filename"), filename);
    return map;
}

QVariantMap Combination::toDictionary() const
{
    QVariantMap map;
    if (result)
        map.insert(QStringLiteral("result"), *result);
    return map;
}

} // namespace rules
