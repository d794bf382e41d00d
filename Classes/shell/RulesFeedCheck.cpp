/*
 * Walks a Locations or Combinations array depth-first and returns the first problem it meets as a
 * sentence, or an empty text when every entry passes. The small field checks return the offending
 * key's name or an empty text. firstOf picks the first named one in argument order, and each level
 * wraps that name into its own message. Required fields must have the right kind. Optional ones
 * may also be missing or null, and nested picture lists and combination axes are checked field by
 * field.
 */
#include "RulesFeedCheck.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Null counts as absent, so an optional field sent as null passes like a missing one.
bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A number, or a text that starts with one (the store keeps its leading
// integer).
bool isNumber(const QJsonValue &value)
{
    // Whitespace, an optional sign and one digit are enough: " -3 kg" and "12abc" pass, while
    // "abc", "" and "+ 3" do not. A boolean is neither double nor string, so it fails.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*[+-]?\\d"));
    return value.isDouble() || (value.isString() && leadingNumber.match(value.toString()).hasMatch());
}

// A present field of the wrong kind names itself; missing fields pass.
QString optionalText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // For example, "label": 5 gives "label", while "label": null or no label at all gives an empty
    // text.
    return isMissing(value) || value.isString() ? QString() : QString::fromLatin1(key);
}

QString optionalNumber(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return isMissing(value) || isNumber(value) ? QString() : QString::fromLatin1(key);
}

// Every argument is computed before the call, but the answer is the first non-empty one in the
// order written. The report therefore follows the argument list, not the key order of the JSON.
QString firstOf(std::initializer_list<QString> problems)
{
    for (const QString &problem : problems)
        if (!problem.isEmpty())
            return problem;
    return {};
}

QString problemWithPictures(const QJsonObject &item, const char *key)
{
    const QJsonValue list = item.value(QLatin1String(key));
    // A missing list passes, and so does an empty array, since it has no entries to check.
    if (isMissing(list))
        return {};
    if (!list.isArray())
        return QString::fromLatin1(key);
    for (const QJsonValue picture : list.toArray()) {
        if (!picture.isObject())
            return QString::fromLatin1(key);
        const QJsonObject object = picture.toObject();
        const QString wrong = firstOf({ optionalText(object, "filename"), optionalText(object, "desc"),
            optionalNumber(object, "interval"), optionalNumber(object, "ordering") });
        // The field name gets the list's key in front, for example "bigimages_match.interval", and
        // the first bad entry ends the walk.
        if (!wrong.isEmpty())
            return QStringLiteral("%1.%2").arg(QLatin1String(key), wrong);
    }
    return {};
}

QString problemWithBookItem(const QJsonValue &value)
{
    if (!value.isObject())
        return QStringLiteral("a rule item is not an object");
    const QJsonObject item = value.toObject();
    // id is the only required field of a book item; a missing, null or boolean id fails here
    // before anything else is looked at.
    if (!isNumber(item.value(QLatin1String("id"))))
        return QStringLiteral("a rule item has no number \"id\"");
    QString wrong = firstOf({ optionalNumber(item, "ordering_id"), optionalNumber(item, "stroke_only"),
        optionalText(item, "title_stroke"), optionalText(item, "title_match"),
        optionalText(item, "text_stroke"), optionalText(item, "text_match"), optionalText(item, "iconfile"),
        problemWithPictures(item, "smallimages_stroke"), problemWithPictures(item, "bigimages_stroke"),
        problemWithPictures(item, "smallimages_match"), problemWithPictures(item, "bigimages_match") });
    // subtitle is looked at only when every field before it passed, so it is reported only when
    // nothing earlier is wrong; any object content is accepted.
    const QJsonValue subtitle = item.value(QLatin1String("subtitle"));
    if (wrong.isEmpty() && !isMissing(subtitle) && !subtitle.isObject())
        wrong = QStringLiteral("subtitle");
    return wrong.isEmpty() ? QString() : QStringLiteral("a rule item's \"%1\" has the wrong type").arg(wrong);
}

QString problemWithLocation(const QJsonValue &value)
{
    if (!value.isObject())
        return QStringLiteral("a location is not an object");
    const QJsonObject location = value.toObject();
    // name must be a string; unlike the optional texts, null or missing fails here.
    if (!location.value(QLatin1String("name")).isString())
        return QStringLiteral("a location has no text \"name\"");
    const QString wrong = firstOf({ optionalText(location, "label"),
        optionalText(location, "backgroundcolor"), optionalText(location, "iconfile") });
    if (!wrong.isEmpty())
        return QStringLiteral("a location's \"%1\" has the wrong type").arg(wrong);
    // bookitems is required, but an empty array passes. Its items are then checked in order, and
    // the first problem is returned unchanged.
    const QJsonValue items = location.value(QLatin1String("bookitems"));
    if (!items.isArray())
        return QStringLiteral("a location has no list \"bookitems\"");
    for (const QJsonValue item : items.toArray()) {
        const QString problem = problemWithBookItem(item);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString problemWithAxis(const QJsonObject &combination, const char *key)
{
    const QJsonValue axis = combination.value(QLatin1String(key));
    // Both axes are required objects; inside them, id, filename and label are optional.
    if (!axis.isObject())
        return QStringLiteral("a combination has no object \"%1\"").arg(QLatin1String(key));
    const QJsonObject object = axis.toObject();
    const QString wrong = firstOf(
        { optionalNumber(object, "id"), optionalText(object, "filename"), optionalText(object, "label") });
    return wrong.isEmpty()
        ? QString()
        : QStringLiteral("a combination's \"%1.%2\" has the wrong type").arg(QLatin1String(key), wrong);
}

QString problemWithCombination(const QJsonValue &value)
{
    if (!value.isObject())
        return QStringLiteral("a combination is not an object");
    const QJsonObject combination = value.toObject();
    const QJsonValue result = combination.value(QLatin1String("result"));
    // A boolean result passes as well as any number or numeric text.
    if (!isNumber(result) && !result.isBool())
        return QStringLiteral("a combination has no \"result\" of 0 or 1");
    if (!optionalNumber(combination, "bookItemId").isEmpty())
        return QStringLiteral("a combination's \"bookItemId\" has the wrong type");
    // horizontal is checked before vertical, so a combination wrong in both reports horizontal.
    return firstOf({ problemWithAxis(combination, "horizontal"), problemWithAxis(combination, "vertical") });
}

template <typename Check> QString firstProblem(const QJsonArray &list, Check check)
{
    // An empty list has no entries and so yields an empty text, which means it may be stored.
    for (const QJsonValue entry : list) {
        const QString problem = check(entry);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace

QString RulesFeedCheck::problemWithLocations(const QJsonArray &locations)
{
    return firstProblem(locations, problemWithLocation);
}

QString RulesFeedCheck::problemWithCombinations(const QJsonArray &combinations)
{
    return firstProblem(combinations, problemWithCombination);
}
