/*
 * Streaming readers for the legacy XML content files: each loader gets start and end callbacks
 * from ZRXmlParser and uses xmlPathEndsWith to accept an element only at its expected nesting. A
 * start tag appends a new record to a vector, and the end tags of its child elements copy
 * trimmedString() into that last record. The book item loader keeps a pointer to the picture being
 * filled. The relief loader keeps the combination being read, copies it into matching verticals,
 * and keeps those copies in step with later fields. A constructor clears its lists when parsing
 * fails, so a partly read file gives no records.
 */
#include "LegacyLoaders.h"

#include <limits>

namespace {

// Matched by contains(), so any result text holding it, such as " true", counts; the match is case
// sensitive, so "True" does not.
const QString kTrue = QStringLiteral("true");

// A number as the legacy files write it: leading blanks, a sign, digits; the
// rest is ignored and no digits give 0.
qint64 integerValue(const QString &text)
{
    // For "  -42px" the blanks and the sign are passed, 42 is read and the rest is ignored, giving
    // -42; text with no digits gives 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        const int digit = text.at(i).unicode() - u'0';
        // Stops before value * 10 + digit could pass the maximum. For "9223372036854775808" the
        // last digit 8 meets value 922337203685477580, which is above (max - 8) / 10 =
        // 922337203685477579, so the result is clamped to the maximum, or to the minimum with a
        // minus sign.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Gives the value of the first attribute with that name, or an empty string when there is none,
// which integerValue reads as 0; an item without an id therefore gets id 0.
QString attribute(const ZRXmlParser::Attributes &attributes, const QString &name)
{
    for (const auto &[key, value] : attributes) {
        if (key == name)
            return value;
    }
    return QString();
}

} // namespace

// ---- locations --------------------------------------------------------------

LocationLoaderBase::LocationLoaderBase(const QString &fileInBundle)
{
    // Records pushed before a parse error are dropped, so a failed file leaves the list empty.
    if (!parseContentOfFileInBundle(fileInBundle))
        m_locations.clear();
}

QColor LocationLoaderBase::colorFromHexRGB(const QString &hex)
{
    if (hex.isEmpty())
        return QColor(Qt::black);
    bool ok = false;
    // Only the low 24 bits are kept, and QColor::fromRgb sets alpha to 255. "FF8000" and
    // "80FF8000" give the same colour, and text that is not hexadecimal gives black through the
    // value 0.
    const uint rgb = hex.toUInt(&ok, 16);
    return QColor::fromRgb(ok ? QRgb(rgb & 0xFFFFFF) : 0);
}

void LocationLoaderBase::startOfElement(const QString &name, const Attributes &attributes, const QString &)
{
    // Only a <location> directly inside <locations> starts a record. Its name comes from the
    // attribute, and its other fields come from child elements.
    if (name == u"location" && xmlPathEndsWith({ QStringLiteral("locations"), QStringLiteral("location") })) {
        LocationBase location;
        location.name = attribute(attributes, QStringLiteral("name"));
        m_locations.push_back(location);
    }
}

void LocationLoaderBase::endOfElement(const QString &name)
{
    // Only child elements directly under <location> fill a field, and only once a location has
    // started. They always go to the last location started.
    if (m_locations.empty() || !xmlPathEndsWith({ QStringLiteral("location"), name }))
        return;
    LocationBase &location = m_locations.back();
    if (name == u"label") {
        location.text = trimmedString();
    } else if (name == u"iconfile") {
        location.iconName = trimmedString();
    } else if (name == u"backgroundcolor") {
        location.colorCode = trimmedString();
        // mid(1) drops the leading '#' of a code written as "#RRGGBB".
        location.color = colorFromHexRGB(location.colorCode.mid(1));
    }
}

// ---- subtitles --------------------------------------------------------------

SubtitleLoader::SubtitleLoader(const QString &fileInBundle)
{
    if (!parseContentOfFileInBundle(fileInBundle))
        m_subtitles.clear();
}

void SubtitleLoader::startOfElement(const QString &name, const Attributes &, const QString &)
{
    // The id and label arrive later as child elements, so the record starts empty.
    if (name == u"subtitle" && xmlPathEndsWith({ QStringLiteral("subtitles"), QStringLiteral("subtitle") }))
        m_subtitles.emplace_back();
}

void SubtitleLoader::endOfElement(const QString &name)
{
    if (m_subtitles.empty() || !xmlPathEndsWith({ QStringLiteral("subtitle"), name }))
        return;
    if (name == u"id")
        m_subtitles.back().itemId = trimmedString();
    else if (name == u"label")
        m_subtitles.back().label = trimmedString();
}

// ---- rule items -------------------------------------------------------------

BookItemLoader::BookItemLoader(const QString &fileInBundle, bool isRules)
    : m_isRules(isRules)
{
    if (!parseContentOfFileInBundle(fileInBundle))
        m_bookItems.clear();
}

void BookItemLoader::startOfElement(const QString &name, const Attributes &attributes, const QString &)
{
    if (name == u"bookitem" && xmlPathEndsWith({ QStringLiteral("bookitems"), QStringLiteral("bookitem") })) {
        BookItemBase item;
        item.itemId = integerValue(attribute(attributes, QStringLiteral("id")));
        m_bookItems.push_back(item);
        // A new item has no current picture, so picture fields that come before its first
        // <filename> are ignored rather than filling the previous item's picture.
        endPicture();
    }
}

std::vector<BookItemImage> *BookItemLoader::pictureList(const QString &filenameElement)
{
    // Called only while an item is open, because endOfElement returns on an empty list first. The
    // table maps each picture set to its member, so a filename at
    // bookitem/bigimages_match/bigimage/filename lands in matchBigImages; any other path gives
    // nullptr.
    BookItemBase &item = m_bookItems.back();
    struct Path
    {
        const char *set;
        const char *picture;
        std::vector<BookItemImage> BookItemBase::*list;
    };
    static const Path paths[] = {
        { "smallimages_stroke", "smallimage", &BookItemBase::strokeSmallImages },
        { "bigimages_stroke", "bigimage", &BookItemBase::strokeBigImages },
        { "smallimages_match", "smallimage", &BookItemBase::matchSmallImages },
        { "bigimages_match", "bigimage", &BookItemBase::matchBigImages },
    };
    for (const Path &path : paths) {
        if (xmlPathEndsWith({ QStringLiteral("bookitem"), QLatin1String(path.set), QLatin1String(path.picture),
                filenameElement }))
            return &(item.*path.list);
    }
    return nullptr;
}

void BookItemLoader::endOfElement(const QString &name)
{
    if (m_bookItems.empty())
        return;
    BookItemBase &item = m_bookItems.back();
    if (xmlPathEndsWith({ QStringLiteral("bookitem"), name })) {
        static const std::pair<const char16_t *, QString BookItemBase::*> texts[] = {
            { u"location", &BookItemBase::location },
            { u"iconfile", &BookItemBase::icon },
            { u"title_stroke", &BookItemBase::strokeTitle },
            { u"text_stroke", &BookItemBase::strokeText },
            { u"text_stroke_image", &BookItemBase::strokeBigImageText },
            { u"title_match", &BookItemBase::matchTitle },
            { u"text_match", &BookItemBase::matchText },
            { u"text_match_image", &BookItemBase::matchBigImageText },
        };
        const QString text = trimmedString();
        // stroke_only starts true and can only turn false, since any text but "false" keeps the
        // current value; "false" followed by "true" leaves it false.
        if (name == u"subtitle_id")
            item.subtitleId = text;
        else if (name == u"stroke_only")
            item.strokeOnly = text != u"false" && item.strokeOnly;
        // Any direct child named in the table copies its text into that member. subtitle_id and
        // stroke_only are not in the table, so they are set only above.
        for (const auto &[element, field] : texts) {
            if (name == element)
                item.*field = text;
        }
        return;
    }
    if (name == u"filename") {
        // A filename opens a new picture only at one of the four picture paths. An empty filename,
        // or any other path, adds nothing and leaves the current picture as it was.
        std::vector<BookItemImage> *list = pictureList(name);
        const QString filename = trimmedString();
        if (list && !filename.isEmpty()) {
            list->push_back(BookItemImage { filename, QString(), 0, 0 });
            // Later description, interval and ordering elements fill this picture until endPicture
            // clears it.
            m_picture = &list->back();
        }
        return;
    }
    const bool small = xmlPathEndsWith({ QStringLiteral("smallimage"), name });
    const bool big = xmlPathEndsWith({ QStringLiteral("bigimage"), name });
    // Fields directly inside <smallimage> or <bigimage> apply only while a picture is open.
    if (!m_picture || !(small || big))
        return;
    // Which field closes a picture depends on the file. In the rules file a small picture closes
    // at its description and a big one at its interval; elsewhere only <ordering> closes it. So in
    // the rules file, an <ordering> after a small picture's description finds no picture and is
    // dropped.
    if (name == u"description") {
        m_picture->description = trimmedString();
        if (m_isRules && small)
            endPicture();
    } else if (name == u"interval" && big) {
        m_picture->interval = integerValue(trimmedString());
        if (m_isRules)
            endPicture();
    } else if (name == u"ordering") {
        m_picture->ordering = integerValue(trimmedString());
        endPicture();
    }
}

// ---- relief finder ----------------------------------------------------------

ReliefLoader::ReliefLoader(const QString &fileInBundle)
{
    if (!parseContentOfFileInBundle(fileInBundle)) {
        m_horizontals.clear();
        m_verticals.clear();
    }
}

// Stops at the first vertical with the id: when that vertical lacks the horizontal, the result is
// nothing, even if a later vertical with the same id has it.
std::optional<CombinationBase> ReliefLoader::combination(qint64 vertical, qint64 horizontal) const
{
    for (const ReliefItem &item : m_verticals) {
        if (item.itemId != vertical)
            continue;
        for (const CombinationBase &combination : item.combinations) {
            if (combination.horizontal == horizontal)
                return combination;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void ReliefLoader::startOfElement(const QString &name, const Attributes &attributes, const QString &)
{
    std::vector<ReliefItem> *axis = nullptr;
    if (name == u"horizontal" && xmlPathEndsWith({ QStringLiteral("horizontals"), name }))
        axis = &m_horizontals;
    else if (name == u"vertical" && xmlPathEndsWith({ QStringLiteral("verticals"), name }))
        axis = &m_verticals;
    if (axis) {
        ReliefItem item;
        item.itemId = integerValue(attribute(attributes, QStringLiteral("id")));
        axis->push_back(item);
        // m_axisItem points at the last item started on either axis. It is set again after every
        // push_back, which may move the vector's items.
        m_axisItem = &axis->back();
        return;
    }
    if (name == u"combination" && xmlPathEndsWith({ QStringLiteral("combinations"), name })) {
        // Each combination starts from defaults with no placed copies, so the previous
        // combination's fields do not carry over.
        m_combination = CombinationBase();
        m_inCombination = true;
        m_placed.clear();
    }
}

void ReliefLoader::endOfElement(const QString &name)
{
    // A label or filename directly inside a <horizontal> or <vertical> item goes to the last item
    // started on either axis.
    if (m_axisItem
        && (xmlPathEndsWith({ QStringLiteral("horizontals"), QStringLiteral("horizontal"), name })
            || xmlPathEndsWith({ QStringLiteral("verticals"), QStringLiteral("vertical"), name }))) {
        if (name == u"label")
            m_axisItem->label = trimmedString();
        else if (name == u"filename")
            m_axisItem->filename = trimmedString();
        return;
    }
    if (!m_inCombination)
        return;
    // The end of <combination> stops updates, so fields outside it cannot change copies already
    // placed.
    if (name == u"combination" && xmlPathEndsWith({ QStringLiteral("combinations"), name })) {
        m_inCombination = false;
        return;
    }
    if (!xmlPathEndsWith({ QStringLiteral("combination"), name }))
        return;
    if (name == u"horizontal") {
        m_combination.horizontal = integerValue(trimmedString());
    } else if (name == u"rule_id") {
        m_combination.rule = integerValue(trimmedString());
    } else if (name == u"result") {
        m_combination.result = trimmedString().contains(kTrue);
    } else if (name == u"vertical") {
        // The vertical id decides where the combination goes. A copy holding the fields read so
        // far is appended to every vertical already read with that id. Its place is kept as
        // indices, which stay valid when the vectors grow, where pointers would not.
        m_combination.vertical = integerValue(trimmedString());
        // Only verticals read so far receive it.
        for (size_t v = 0; v < m_verticals.size(); ++v) {
            if (m_verticals[v].itemId == m_combination.vertical) {
                m_verticals[v].combinations.push_back(m_combination);
                m_placed.emplace_back(v, m_verticals[v].combinations.size() - 1);
            }
        }
        return;
    }
    // Fields after <vertical> update every copy. For
    // <horizontal>3</horizontal><vertical>5</vertical><rule_id>8</rule_id>, vertical 5 first gets
    // horizontal 3 with rule 0, and rule 8 is set here. A combination without <vertical> reaches
    // no list.
    for (const auto &[v, c] : m_placed)
        m_verticals[v].combinations[c] = m_combination;
}
