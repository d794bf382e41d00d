/*
 * Reads and writes the rule content of one RulesStore with SQL, and serves the rule search. Reads
 * build plain value types (rules::BookItem, Location, Subtitle, Combination, QuickReliefItem) from
 * joined rows. Whole rule items come from loadBookItems, which reads the items and then their
 * pictures in a second query. Search goes first to a RuleSearchIndex file and otherwise scans
 * through a BookItemTextIndex. Both caches live on the store and are keyed by its change stamp, so
 * after a write they are rebuilt or checked again. Each create method opens its own transaction
 * and reads the new row back after the commit.
 */
#include "DatabaseDAO.h"

#include "Console.h"
#include "ContentRows.h"
#include "NumberText.h"
#include "RuleSearchIndexBuilder.h"
#include "ZRLogging.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

using Statement = RulesStore::Statement;

// kSetKeys[i] is the feed key of the picture set kSets[i]. insertBookItem walks both arrays with
// one index, so they must stay in the same order.
const char *const kSetKeys[]
    = { "smallimages_stroke", "bigimages_stroke", "smallimages_match", "bigimages_match" };
const rules::ImageSet kSets[] = { rules::ImageSet::StrokeSmall, rules::ImageSet::StrokeBig,
    rules::ImageSet::MatchSmall, rules::ImageSet::MatchBig };

// The values stored in reliefitem.axis. allImages writes 2 and 1 into its SQL directly, so
// changing these means changing those queries too.
constexpr int kHorizontalAxis = 1;
constexpr int kVerticalAxis = 2;

// Columns 0 to 11 belong to the item itself, 12 to 16 are the location that locationFrom reads,
// and 17 to 19 are the subtitle; BookItemRows::read uses these positions. The text ends in " WHERE
// ", so a caller appends only a condition.
const QByteArray kBookItemColumns
    = "SELECT b.pk, b.id, b.ordering_id, b.stroke_only, b.title_stroke, b.text_stroke, b.title_match, "
      "b.text_match,"
      " b.text_stroke_image, b.text_match_image, b.iconfile, b.gametype,"
      " l.pk, l.name, l.label, l.backgroundcolor, l.iconfile, s.pk, s.id, s.label"
      " FROM bookitem b LEFT JOIN location l ON l.pk = b.location_pk LEFT JOIN subtitle s ON s.pk = "
      "b.subtitle_pk"
      " WHERE ";

// Column 2 is the rule pk. Columns 3 to 6 and 7 to 10 are the horizontal and vertical axis items,
// in reliefItemFrom's four-column order. The trailing space lets a caller append a WHERE or ORDER
// BY clause.
const QByteArray kCombinationColumns
    = "SELECT c.pk, c.result, c.rule_pk, h.pk, h.id, h.label, h.filename, v.pk, v.id, v.label, v.filename"
      " FROM combination c LEFT JOIN reliefitem h ON h.pk = c.horizontal_pk"
      " LEFT JOIN reliefitem v ON v.pk = c.vertical_pk ";

// The axis comes from the argument and is not read from a column.
rules::QuickReliefItem reliefItemFrom(const Statement &st, int first, bool horizontal)
{
    rules::QuickReliefItem item;
    item.pk = st.int64(first);
    item.horizontal = horizontal;
    item.id = st.integer(first + 1);
    item.label = st.text(first + 2);
    item.filename = st.text(first + 3);
    return item;
}

// The WHERE clause that takes every rule item.
const char *const kEveryBookItem = "1";

// Column 0 is the pk of the owning item, which addImages uses to find the item; column 2 is the
// kind.
const QByteArray kImageColumns
    = "SELECT i.bookitem_pk, i.pk, i.kind, i.filename, i.\"desc\", i.interval, i.ordering FROM image i ";

// Reads the rows of kBookItemColumns. The few locations and subtitles are
// read once and shared by their items.
class BookItemRows
{
public:
    // Column numbers are those of kBookItemColumns. A location or subtitle seen before is copied
    // from the hash instead of being read from the row again.
    rules::BookItem read(const Statement &st)
    {
        rules::BookItem item;
        item.pk = st.int64(0);
        item.id = st.integer(1);
        item.ordering_id = st.integer(2);
        item.stroke_only = st.integer(3);
        item.title_stroke = st.text(4);
        item.text_stroke = st.text(5);
        item.title_match = st.text(6);
        item.text_match = st.text(7);
        item.text_stroke_image = st.text(8);
        item.text_match_image = st.text(9);
        item.iconfile = st.text(10);
        item.gametype = st.text(11);
        if (!st.isNull(12)) {
            auto found = m_locations.constFind(st.int64(12));
            if (found == m_locations.constEnd())
                found = m_locations.insert(st.int64(12), rules::locationFrom(st, 12));
            item.location = *found;
        }
        if (!st.isNull(17)) {
            auto found = m_subtitles.constFind(st.int64(17));
            if (found == m_subtitles.constEnd())
                found = m_subtitles.insert(
                    st.int64(17), rules::Subtitle { st.int64(17), st.text(18), st.text(19) });
            item.subtitle = *found;
        }
        return item;
    }

private:
    QHash<qint64, rules::Location> m_locations;
    QHash<qint64, rules::Subtitle> m_subtitles;
};

// Adds the rows of kImageColumns to the items that byPk names (by position);
// rows of other items and of unknown kinds are skipped. Each set keeps the
// rows' order. False when reading failed.
bool addImages(Statement &images, const QHash<qint64, size_t> &byPk, std::vector<rules::BookItem> &items)
{
    while (images.next()) {
        const auto found = byPk.constFind(images.int64(0));
        const qint64 kind = images.int64(2);
        // Kinds 1 to 4 are the four ImageSet values that insertBookItem stores. A row of any other
        // kind, or one belonging to an item this call did not load, is dropped.
        if (found == byPk.constEnd() || kind < 1 || kind > 4)
            continue;
        rules::Image image;
        image.pk = images.int64(1);
        image.kind = rules::ImageSet(kind);
        image.filename = images.text(3);
        image.desc = images.text(4);
        image.interval = images.integer(5);
        image.ordering = images.integer(6);
        // Pictures are appended in row order, so the query's ORDER BY sets their order within each
        // set.
        items[*found].images(image.kind).push_back(std::move(image));
    }
    return !images.failed();
}

QByteArray pkList(const std::vector<qint64> &pks)
{
    // Makes the JSON text that json_each reads in the IN clauses: pks 3, 17 and 42 give
    // "[3,17,42]", and no pks give "[]".
    QByteArray json = "[";
    for (size_t i = 0; i < pks.size(); ++i) {
        if (i)
            json += ',';
        json += QByteArray::number(pks[i]);
    }
    return json + ']';
}

// The integer a feed value names, the way a number object answers intValue.
qint64 integerOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        // A string goes through NumberText. A double is cast, which cuts toward zero (2.9 gives 2,
        // -2.9 gives -2), and infinity or NaN gives 0.
        return NumberText::integerValue(value.toString());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        return std::isfinite(number) ? qint64(number) : 0;
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    // Null, arrays, objects and undefined all give 0.
    default:
        return 0;
    }
}

bool isPresent(const QJsonValue &value)
{
    // A missing key and an explicit JSON null both count as absent.
    return !value.isUndefined() && !value.isNull();
}

void reportRejectedName(const QString &name)
{
    RulesStore::reportError(
        QStringLiteral("Rejected content file name \"%1\": not a bare file name.").arg(name));
}

// A feed file name checked before it is stored: a text that is not a bare
// file name becomes fallback.
QJsonValue checkedFileName(const QJsonValue &value, const QJsonValue &fallback)
{
    // Only strings are checked; a number or null passes through unchanged and is bound as it is.
    if (value.isString() && !DatabaseDAO::isBaseFileName(value.toString())) {
        reportRejectedName(value.toString());
        return fallback;
    }
    return value;
}

} // namespace

// Every statement and transaction below runs on this shared store.
DatabaseDAO::DatabaseDAO(std::shared_ptr<RulesStore> context)
    : m_context(std::move(context))
{ }

// ---- converters -------------------------------------------------------------

QString DatabaseDAO::safeStringFrom(const QJsonValue &value)
{
    // Any value that is not a string, null and numbers included, becomes an empty but non-null
    // text, so the bound column gets '' rather than NULL.
    return value.isString() ? value.toString() : QLatin1String("");
}

QJsonValue DatabaseDAO::safeIntNumberFrom(const QJsonValue &value)
{
    // A string becomes a double holding NumberText's integer, so "12" gives 12; any other value,
    // null included, is returned unchanged.
    if (value.isString())
        return QJsonValue(double(NumberText::integerValue(value.toString())));
    return value;
}

bool DatabaseDAO::isBaseFileName(const QString &name)
{
    // Rejects any slash, any backslash and any "..": "a/b.png" and "x..png" are refused, while
    // "icon.png" and an empty name pass.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String(".."));
}

// ---- reads ------------------------------------------------------------------

std::vector<rules::BookItem> DatabaseDAO::loadBookItems(
    const char *where, const std::function<void(Statement &)> &bind, bool *failed)
{
    // *failed starts as true and is cleared only where a complete read finishes, so every early
    // return reports failure.
    std::vector<rules::BookItem> items;
    if (failed)
        *failed = true;
    // where is used twice, here and in the picture subquery, and bind is called on both
    // statements, so its parameters must mean the same in each.
    Statement st
        = m_context->prepare(QByteArray(kBookItemColumns + where + " ORDER BY b.id, b.pk").constData());
    if (!st.isValid())
        return items;
    bind(st);
    BookItemRows rows;
    QHash<qint64, size_t> byPk;
    while (st.next()) {
        // byPk maps the item's pk to its place in items; addImages uses it to attach the pictures.
        byPk.insert(st.int64(0), items.size());
        items.push_back(rows.read(st));
    }
    if (st.failed())
        return {};
    // No matching item is a successful empty result, and the picture query is skipped.
    if (items.empty()) {
        if (failed)
            *failed = false;
        return items;
    }

    // Every item's pictures come from one pass over the table; the order
    // within an item is all that matters.
    const QByteArray imageSql = qstrcmp(where, kEveryBookItem) == 0
        ? kImageColumns + "ORDER BY i.pk"
        : kImageColumns + "WHERE i.bookitem_pk IN (SELECT b.pk FROM bookitem b WHERE " + where
            + ") ORDER BY i.bookitem_pk, i.pk";
    Statement images = m_context->prepare(imageSql.constData());
    if (!images.isValid())
        return {};
    bind(images);
    // A failed picture read drops the items too, so callers never get items with only part of
    // their pictures.
    if (!addImages(images, byPk, items))
        return {};
    if (failed)
        *failed = false;
    return items;
}

std::optional<std::vector<rules::Location>> DatabaseDAO::allLocations()
{
    Statement st
        = m_context->prepare("SELECT pk, name, label, backgroundcolor, iconfile FROM location ORDER BY pk");
    std::vector<rules::Location> locations;
    while (st.next())
        locations.push_back(rules::locationFrom(st, 0));
    // An empty table also gives nothing, the same as a failed read.
    if (locations.empty() || st.failed())
        return std::nullopt;
    return locations;
}

std::optional<rules::Location> DatabaseDAO::locationByName(const QString &name)
{
    // IS makes a null name match rows whose name is NULL, where = would match nothing. Among equal
    // names the lowest pk wins.
    Statement st = m_context->prepare("SELECT pk, name, label, backgroundcolor, iconfile FROM location WHERE "
                                      "name IS ?1 ORDER BY pk LIMIT 1");
    st.bind(1, name);
    if (st.next())
        return rules::locationFrom(st, 0);
    return std::nullopt;
}

std::optional<std::vector<rules::BookItem>> DatabaseDAO::allBookItems()
{
    const auto index = textIndex();
    // All items go through the text index, so whole items it already holds are reused and not read
    // again.
    if (!index || index->entries().empty())
        return std::nullopt;
    std::vector<size_t> positions(index->entries().size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    auto items = indexedBookItems(*index, positions);
    if (!items || items->empty())
        return std::nullopt;
    return items;
}

std::optional<rules::BookItem> DatabaseDAO::bookItemForId(qint64 id)
{
    std::optional<qint64> pk;
    {
        Statement st = m_context->prepare("SELECT pk FROM bookitem WHERE id = ?1 ORDER BY pk LIMIT 1");
        st.bind(1, id);
        if (st.next())
            pk = st.int64(0);
    }
    if (!pk)
        return std::nullopt;
    std::vector<rules::BookItem> items = loadBookItems("b.pk = ?1", [&](Statement &st) { st.bind(1, *pk); });
    if (items.empty())
        return std::nullopt;
    return std::move(items.front());
}

std::vector<rules::BookItem> DatabaseDAO::bookItemsForLocation(const rules::Location &location)
{
    // Both a failure and a location without items give an empty list here, because no failed flag
    // is passed.
    return loadBookItems("b.location_pk = ?1", [&](Statement &st) { st.bind(1, location.pk); });
}

std::optional<std::vector<rules::Subtitle>> DatabaseDAO::allSubtitles()
{
    // id is read as text, so the list is sorted by the text of the ids.
    Statement st = m_context->prepare("SELECT pk, id, label FROM subtitle ORDER BY id, pk");
    std::vector<rules::Subtitle> subtitles;
    while (st.next())
        subtitles.push_back(rules::Subtitle { st.int64(0), st.text(1), st.text(2) });
    if (subtitles.empty() || st.failed())
        return std::nullopt;
    return subtitles;
}

std::optional<rules::Subtitle> DatabaseDAO::subTitleForId(const QString &id)
{
    Statement st
        = m_context->prepare("SELECT pk, id, label FROM subtitle WHERE id IS ?1 ORDER BY pk LIMIT 1");
    st.bind(1, id);
    if (st.next())
        return rules::Subtitle { st.int64(0), st.text(1), st.text(2) };
    return std::nullopt;
}

std::optional<std::vector<rules::QuickReliefItem>> DatabaseDAO::reliefItems(bool isHorizontal)
{
    Statement st
        = m_context->prepare("SELECT pk, id, label, filename FROM reliefitem WHERE axis = ?1 ORDER BY pk");
    // axis is 1 for horizontal and 2 for vertical.
    st.bind(1, qint64(isHorizontal ? kHorizontalAxis : kVerticalAxis));
    std::vector<rules::QuickReliefItem> items;
    while (st.next())
        items.push_back(reliefItemFrom(st, 0, isHorizontal));
    if (items.empty() || st.failed())
        return std::nullopt;
    return items;
}

std::optional<std::vector<rules::QuickReliefItem>> DatabaseDAO::allHorizontals()
{
    return reliefItems(true);
}

std::optional<std::vector<rules::QuickReliefItem>> DatabaseDAO::allVerticals()
{
    return reliefItems(false);
}

std::optional<rules::QuickReliefItem> DatabaseDAO::quickReliefItemById(qint64 id, bool isHorizontal)
{
    Statement st = m_context->prepare(
        "SELECT pk, id, label, filename FROM reliefitem WHERE axis = ?1 AND id = ?2 ORDER BY pk LIMIT 1");
    st.bind(1, qint64(isHorizontal ? kHorizontalAxis : kVerticalAxis));
    st.bind(2, id);
    if (st.next())
        return reliefItemFrom(st, 0, isHorizontal);
    return std::nullopt;
}

std::optional<std::vector<rules::Combination>> DatabaseDAO::loadCombinations(
    const char *sql, const std::function<void(Statement &)> &bind)
{
    std::vector<rules::Combination> combinations;
    std::vector<qint64> rulePks;
    // ruleOf runs parallel to combinations, one entry per row, so the rule pk of the i-th
    // combination is ruleOf[i]. A null rule_pk leaves it empty.
    std::vector<std::optional<qint64>> ruleOf;
    {
        // The block ends this statement before loadBookItems runs its own queries.
        Statement st = m_context->prepare(QByteArray(kCombinationColumns + sql).constData());
        if (!st.isValid())
            return std::nullopt;
        bind(st);
        while (st.next()) {
            rules::Combination combination;
            combination.pk = st.int64(0);
            combination.result = st.integer(1);
            ruleOf.push_back(st.integer(2));
            if (ruleOf.back())
                rulePks.push_back(*ruleOf.back());
            // A left join that found no axis item gives null in column 3 or 7 and leaves that side
            // empty.
            if (!st.isNull(3))
                combination.horizontal = reliefItemFrom(st, 3, true);
            if (!st.isNull(7))
                combination.vertical = reliefItemFrom(st, 7, false);
            combinations.push_back(std::move(combination));
        }
        if (st.failed())
            return std::nullopt;
    }
    if (!rulePks.empty()) {
        const QByteArray pks = pkList(rulePks);
        // All the rules come from one query, and a pk listed twice is loaded once.
        std::vector<rules::BookItem> items = loadBookItems(
            "b.pk IN (SELECT value FROM json_each(?1))", [&](Statement &st) { st.bind(1, pks); });
        // The pointers stay valid because items does not change while byPk is in use. A rule that
        // was not loaded, whether it is gone from the store or its read failed, leaves that
        // combination's rule empty.
        QHash<qint64, const rules::BookItem *> byPk;
        for (const rules::BookItem &item : items)
            byPk.insert(item.pk, &item);
        for (size_t i = 0; i < combinations.size(); ++i) {
            if (ruleOf[i]) {
                if (const rules::BookItem *item = byPk.value(*ruleOf[i]))
                    combinations[i].rule = *item;
            }
        }
    }
    return combinations;
}

std::optional<std::vector<rules::Combination>> DatabaseDAO::allCombinations()
{
    auto combinations = loadCombinations("ORDER BY c.pk", [](Statement &) {});
    if (!combinations || combinations->empty())
        return std::nullopt;
    return combinations;
}

std::optional<rules::Combination> DatabaseDAO::getCombinationByVerticalId(
    qint64 verticalId, qint64 horizontalId)
{
    auto combinations
        = loadCombinations("WHERE v.id = ?1 AND h.id = ?2 ORDER BY c.pk LIMIT 1", [&](Statement &st) {
              st.bind(1, verticalId);
              st.bind(2, horizontalId);
          });
    if (!combinations || combinations->empty())
        return std::nullopt;
    return std::move(combinations->front());
}

std::optional<rules::Button> DatabaseDAO::buttonForId(qint64 id)
{
    Statement st = m_context->prepare("SELECT pk, id, label FROM button WHERE id = ?1 ORDER BY pk LIMIT 1");
    st.bind(1, id);
    if (st.next())
        return rules::Button { st.int64(0), st.text(1), st.text(2) };
    return std::nullopt;
}

QStringList DatabaseDAO::allImages()
{
    // These names are fetched as files: an empty name (an item without an
    // icon) names none.
    QStringList names;
    // The list comes in this order: pictures by kind, then location icons, rule icons, vertical
    // axis pictures (axis 2) and horizontal ones (axis 1). A query that fails adds nothing, and
    // the others still run.
    const char *const queries[] = {
        "SELECT filename FROM image WHERE filename <> '' ORDER BY kind, pk",
        "SELECT iconfile FROM location WHERE iconfile <> '' ORDER BY pk",
        "SELECT iconfile FROM bookitem WHERE iconfile <> '' ORDER BY pk",
        "SELECT filename FROM reliefitem WHERE axis = 2 AND filename <> '' ORDER BY pk",
        "SELECT filename FROM reliefitem WHERE axis = 1 AND filename <> '' ORDER BY pk",
    };
    for (const char *sql : queries) {
        Statement st = m_context->prepare(sql);
        while (st.next())
            names.append(st.text(0));
    }
    return names;
}

// ---- search -----------------------------------------------------------------

std::shared_ptr<BookItemTextIndex> DatabaseDAO::textIndex()
{
    // A cached index counts only for the stamp it was built at. Any write moves the stamp, and the
    // next call rebuilds the index.
    const qint64 stamp = m_context->changeStamp();
    if (auto index = m_context->textIndex(stamp))
        return index;
    auto index = BookItemTextIndex::build(*m_context);
    // A failed build is not cached, so the next call tries again; callers get null until then.
    if (index)
        m_context->setTextIndex(index, stamp);
    return index;
}

std::optional<std::vector<rules::BookItem>> DatabaseDAO::indexedBookItems(
    BookItemTextIndex &index, const std::vector<size_t> &positions)
{
    // Read the items not read yet in one query: all of them when many are
    // wanted (one pass over the store costs less than picking), else those
    // named.
    QHash<qint64, size_t> missing;
    // missing maps pk to position for each wanted entry whose whole item is not held yet.
    for (size_t position : positions) {
        if (!index.item(position))
            missing.insert(index.entries()[position].summary.pk, position);
    }
    if (!missing.isEmpty()) {
        bool failed = false;
        std::vector<rules::BookItem> loaded;
        // When more than a quarter are missing, the whole table is read and every empty slot is
        // filled, not only the wanted ones. With 1000 entries, 300 missing gives 1200 > 1000 and a
        // full read; 200 missing gives 800 and a read of just those 200 pks.
        if (size_t(missing.size()) * 4 > index.entries().size()) {
            for (size_t position = 0; position < index.entries().size(); ++position) {
                if (!index.item(position))
                    missing.insert(index.entries()[position].summary.pk, position);
            }
            loaded = loadBookItems(
                kEveryBookItem, [](Statement &) {}, &failed);
        } else {
            std::vector<qint64> pks;
            pks.reserve(missing.size());
            for (auto it = missing.constBegin(); it != missing.constEnd(); ++it)
                pks.push_back(it.key());
            const QByteArray list = pkList(pks);
            loaded = loadBookItems(
                "b.pk IN (SELECT value FROM json_each(?1))", [&](Statement &st) { st.bind(1, list); },
                &failed);
        }
        if (failed)
            return std::nullopt;
        // Rows the index does not list, such as rows written after it was built, find no position
        // and are dropped.
        for (rules::BookItem &item : loaded) {
            const auto found = missing.constFind(item.pk);
            if (found != missing.constEnd())
                index.setItem(*found, std::move(item));
        }
    }
    std::vector<rules::BookItem> items;
    items.reserve(positions.size());
    // Copies come back in the order of positions, duplicates included.
    for (size_t position : positions) {
        // An item another connection removed meanwhile is left out.
        if (const rules::BookItem *item = index.item(position))
            items.push_back(*item);
    }
    return items;
}

namespace {

std::vector<rules::BookItemSummary> summariesAt(
    const BookItemTextIndex &index, const std::vector<size_t> &hits)
{
    std::vector<rules::BookItemSummary> summaries;
    summaries.reserve(hits.size());
    for (size_t position : hits)
        summaries.push_back(index.entries()[position].summary);
    return summaries;
}

} // namespace

std::shared_ptr<RuleSearchIndex> DatabaseDAO::searchIndex(
    const std::function<QString(const QString &)> &translate, const QByteArray &translationStamp)
{
    // generation moves when the builder finishes an index file; a newer one makes a held index old
    // even at the same stamp.
    const qint64 stamp = m_context->changeStamp();
    const quint64 generation = RuleSearchIndexBuilder::generation();
    std::shared_ptr<RuleSearchIndex> index = m_context->searchIndex();
    // One found damaged was thrown away: it is asked for again.
    const bool thrownAway = index && !index->isOpen();
    // This path is also taken when the held index is null. A null is cached like an index, so
    // until the stamp or the generation moves, calls return null without looking for the file
    // again.
    if (m_context->searchIndexStamp() == stamp && m_context->searchIndexGeneration() == generation
        && !thrownAway)
        return index;
    // The stamp moved (another write, or only another connection's read
    // transaction: the file tells which), or a builder finished a newer
    // index file.
    if (!index || thrownAway || m_context->searchIndexGeneration() != generation
        || !index->isCurrentFor(*m_context)) {
        // The local index and the cached one are both dropped before the file is opened again.
        index.reset();
        m_context->setSearchIndex(nullptr, -1, 0);
        // An index still current for the store skips this block and keeps only a new stamp, set
        // below.
        index = RuleSearchIndex::openExisting(*m_context, RuleSearchIndex::pathForStore(m_context->path()));
        // Never built here: a key press must not wait for it.
        if (!index)
            RuleSearchIndexBuilder::prepare(m_context->path(), translate, translationStamp);
    }
    // Stores the stamp and generation with whatever was found, null included.
    m_context->setSearchIndex(index, stamp, generation);
    return index;
}

std::vector<rules::BookItemSummary> DatabaseDAO::summariesOfHits(
    RuleSearchIndex &index, const std::vector<qint64> &hits)
{
    // The rows in memory once something read them all. Until then a few
    // come from the index; many read them all from the index (not from the
    // store's rules) and keep them for the next key press.
    const qint64 stamp = m_context->changeStamp();
    // hits are ordinals in the search index. Below, pkAt turns each into a pk and the list turns
    // the pk into a position.
    std::shared_ptr<BookItemTextIndex> list = m_context->textIndex(stamp);
    if (!list) {
        // The rows the builder read ahead, once.
        list = RuleSearchIndexBuilder::takeRows(index.path(), index.identity());
        if (list)
            m_context->setTextIndex(list, stamp);
    }
    // With few hits and no list, only those rows are read from the index and nothing is kept. With
    // 1000 rules, 200 hits gives 800 < 1000 and a direct read, while 300 hits reads all the rows.
    if (!list && qint64(hits.size()) * 4 < index.ruleCount()) {
        if (auto rows = index.summaries(hits))
            return std::move(*rows);
    }
    if (!list) {
        // Ordinals run from 0 to ruleCount - 1, so this asks for every row in ordinal order.
        std::vector<qint64> every(size_t(index.ruleCount()));
        std::iota(every.begin(), every.end(), 0);
        if (auto rows = index.summaries(every)) {
            list = BookItemTextIndex::fromSummaries(std::move(*rows));
            m_context->setTextIndex(list, stamp);
        } else {
            // The index could not give its rows, so the list is built from the store instead.
            list = textIndex();
        }
    }
    std::vector<rules::BookItemSummary> summaries;
    if (!list)
        return summaries;
    summaries.reserve(hits.size());
    for (qint64 ordinal : hits) {
        // A hit whose pk the list does not know, such as a row added after the list was made, is
        // left out.
        if (const auto position = list->position(index.pkAt(ordinal)))
            summaries.push_back(list->entries()[*position].summary);
    }
    return summaries;
}

// Nothing when no index file is open yet or the index gives no answer; searchBookItems then scans.
std::optional<std::vector<rules::BookItemSummary>> DatabaseDAO::searchBookItemsInIndex(
    const QString &text, SearchFields fields)
{
    if (const auto index = searchIndex()) {
        // fields passes the SearchField bits on as an integer mask.
        if (const auto hits = index->search(text, unsigned(fields.toInt())))
            return summariesOfHits(*index, *hits);
    }
    return std::nullopt;
}

std::optional<RuleHits> DatabaseDAO::searchHitsInIndex(const QString &text, SearchFields fields)
{
    if (auto index = searchIndex()) {
        if (auto hits = index->search(text, unsigned(fields.toInt())))
            return RuleHits(std::move(index), std::move(*hits));
    }
    return std::nullopt;
}

std::optional<RuleHits> DatabaseDAO::searchTranslatedHitsInIndex(const QString &text,
    const std::vector<SearchField> &order, const std::function<QString(const QString &)> &translate,
    const QByteArray &translationStamp)
{
    // Without a translation stamp the index cannot be used, and nullopt sends the caller to the
    // scan.
    if (translationStamp.isEmpty())
        return std::nullopt;
    unsigned fields = 0;
    // The fields are ORed into one mask; their order matters only to the scan.
    for (SearchField field : order)
        fields |= unsigned(field);
    if (auto index = searchIndex(translate, translationStamp)) {
        // Hits come back only when the index holds this translation. Otherwise a builder is
        // started for it, unless the text is empty or the index already carries this stamp.
        if (auto hits = index->searchTranslated(text, fields, translationStamp))
            return RuleHits(std::move(index), std::move(*hits));
        // Another translation: indexed on a worker, read from every rule
        // meanwhile.
        if (!text.isEmpty() && index->translationStamp() != translationStamp)
            RuleSearchIndexBuilder::prepare(m_context->path(), translate, translationStamp);
    }
    return std::nullopt;
}

bool DatabaseDAO::openSearchIndex(
    const std::function<QString(const QString &)> &translate, const QByteArray &translationStamp)
{
    const auto index = searchIndex(translate, translationStamp);
    // openParts is called only on an index that was found; the result tells whether one was found.
    if (index)
        index->openParts();
    return index != nullptr;
}

std::vector<rules::BookItemSummary> DatabaseDAO::searchBookItems(const QString &text, SearchFields fields)
{
    // The index answers when it can; otherwise every rule's texts are read again.
    if (auto rows = searchBookItemsInIndex(text, fields))
        return std::move(*rows);
    return scanBookItems(text, fields);
}

std::vector<rules::BookItemSummary> DatabaseDAO::scanBookItems(const QString &text, SearchFields fields)
{
    // Empty when the list could not be built or its texts could not be read.
    return scanHits(text, fields).summaries();
}

RuleHits DatabaseDAO::scanHits(const QString &text, SearchFields fields)
{
    const auto list = textIndex();
    if (!list)
        return {};
    // A nullopt from search, meaning unreadable texts or unknown rows, becomes empty hits, the
    // same as finding no match.
    auto hits = list->search(*m_context, text, unsigned(fields.toInt()));
    return hits ? RuleHits(list, std::move(*hits)) : RuleHits();
}

std::optional<std::vector<rules::BookItemSummary>> DatabaseDAO::searchTranslatedBookItemsInIndex(
    const QString &text, const std::vector<SearchField> &order,
    const std::function<QString(const QString &)> &translate, const QByteArray &translationStamp)
{
    if (translationStamp.isEmpty())
        return std::nullopt;
    unsigned fields = 0;
    for (SearchField field : order)
        fields |= unsigned(field);
    if (const auto index = searchIndex(translate, translationStamp)) {
        // Same flow as searchTranslatedHitsInIndex, with the hits turned into summary rows.
        if (const auto hits = index->searchTranslated(text, fields, translationStamp))
            return summariesOfHits(*index, *hits);
        // Another translation: indexed on a worker, read from every rule
        // meanwhile.
        if (!text.isEmpty() && index->translationStamp() != translationStamp)
            RuleSearchIndexBuilder::prepare(m_context->path(), translate, translationStamp);
    }
    return std::nullopt;
}

std::vector<rules::BookItemSummary> DatabaseDAO::searchTranslatedBookItems(const QString &text,
    const std::vector<SearchField> &order, const std::function<QString(const QString &)> &translate,
    const QByteArray &translationStamp)
{
    if (auto rows = searchTranslatedBookItemsInIndex(text, order, translate, translationStamp))
        return std::move(*rows);
    // With an empty stamp, or one the index cannot answer, the search goes straight to the scan.
    return scanTranslatedBookItems(text, order, translate);
}

std::vector<rules::BookItemSummary> DatabaseDAO::scanTranslatedBookItems(const QString &text,
    const std::vector<SearchField> &order, const std::function<QString(const QString &)> &translate)
{
    return scanTranslatedHits(text, order, translate).summaries();
}

RuleHits DatabaseDAO::scanTranslatedHits(const QString &text, const std::vector<SearchField> &order,
    const std::function<QString(const QString &)> &translate)
{
    const auto list = textIndex();
    if (!list)
        return {};
    std::vector<BookItemTextIndex::Field> fields;
    for (SearchField field : order)
        fields.push_back(BookItemTextIndex::Field(qCountTrailingZeroBits(unsigned(field))));
    auto hits = list->searchTranslated(*m_context, text, fields, translate);
    return hits ? RuleHits(list, std::move(*hits)) : RuleHits();
}

std::optional<std::vector<rules::BookItemSummary>> DatabaseDAO::allBookItemSummaries()
{
    const auto index = textIndex();
    if (!index || index->entries().empty())
        return std::nullopt;
    std::vector<size_t> all(index->entries().size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    // Copies of every summary, in id order.
    return summariesAt(*index, all);
}

std::optional<rules::BookItem> DatabaseDAO::bookItemForPk(qint64 pk)
{
    const auto index = textIndex();
    // A pk that the current index does not list gives nothing, even if the row exists in the
    // store.
    const auto position = index ? index->position(pk) : std::nullopt;
    if (!position)
        return std::nullopt;
    // A single missing item is read by the pk-list path, unless the index holds fewer than four
    // entries: then 1 * 4 exceeds the count and the whole table is read.
    auto items = indexedBookItems(*index, { *position });
    if (!items || items->empty())
        return std::nullopt;
    return std::move(items->front());
}

// ---- writes -----------------------------------------------------------------

bool DatabaseDAO::createLocation(const QJsonValue &value)
{
    // The values handed out earlier stay valid copies; nothing to forget.
    const QJsonObject location = value.toObject();
    // The location and all its items share this transaction, and a failing item returns before the
    // commit.
    RulesStore::Transaction transaction(*m_context);
    if (!transaction.isActive())
        return false;
    qint64 locationPk = 0;
    {
        Statement st = m_context->prepare(
            "INSERT INTO location (backgroundcolor, iconfile, label, name) VALUES (?1, ?2, ?3, ?4)");
        st.bind(1, safeStringFrom(location.value(QLatin1String("backgroundcolor"))));
        // A rejected icon name is stored as an empty text, and the location is still written.
        st.bind(2,
            checkedFileName(QJsonValue(safeStringFrom(location.value(QLatin1String("iconfile")))),
                QJsonValue(QLatin1String(""))));
        st.bind(3, safeStringFrom(location.value(QLatin1String("label"))));
        st.bind(4, safeStringFrom(location.value(QLatin1String("name"))));
        if (!st.run())
            return false;
        // Read right after the insert, before another insert on the connection can change it.
        locationPk = m_context->lastInsertRowId();
    }
    const QJsonValue bookitems = location.value(QLatin1String("bookitems"));
    if (bookitems.isArray()) {
        // Elements that are not objects are skipped without failing.
        for (const QJsonValue element : bookitems.toArray()) {
            if (element.isObject() && !insertBookItem(element.toObject(), locationPk))
                return false;
        }
    }
    return transaction.commit();
}

std::optional<qint64> DatabaseDAO::insertSubtitle(const QJsonValue &value)
{
    const QJsonObject subtitle = value.toObject();
    Statement st = m_context->prepare("INSERT INTO subtitle (id, label) VALUES (?1, ?2)");
    st.bind(1, safeStringFrom(subtitle.value(QLatin1String("id"))));
    // The label is bound as it comes and is not made a text.
    st.bind(2, subtitle.value(QLatin1String("label")));
    if (!st.run())
        return std::nullopt;
    return m_context->lastInsertRowId();
}

std::optional<qint64> DatabaseDAO::insertBookItem(const QJsonObject &item, qint64 locationPk)
{
    RulesStore::Transaction transaction(*m_context);
    if (!transaction.isActive())
        return std::nullopt;
    // Every rule item gets a subtitle of its own, even when another item
    // names the same section.
    const std::optional<qint64> subtitlePk = insertSubtitle(item.value(QLatin1String("subtitle")));
    if (!subtitlePk)
        return std::nullopt;
    qint64 itemPk = 0;
    {
        Statement st = m_context->prepare(
            "INSERT INTO bookitem (id, title_stroke, title_match, text_stroke, text_match, text_stroke_image,"
            " text_match_image, iconfile, stroke_only, location_pk, ordering_id, subtitle_pk)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        // Numeric texts for id, stroke_only and ordering_id become numbers; other values are bound
        // unchanged.
        st.bind(1, safeIntNumberFrom(item.value(QLatin1String("id"))));
        st.bind(2, safeStringFrom(item.value(QLatin1String("title_stroke"))));
        st.bind(3, safeStringFrom(item.value(QLatin1String("title_match"))));
        st.bind(4, safeStringFrom(item.value(QLatin1String("text_stroke"))));
        st.bind(5, safeStringFrom(item.value(QLatin1String("text_match"))));
        // The two image texts are bound as they come, unlike the other texts, which become '' when
        // they are not strings.
        st.bind(6, item.value(QLatin1String("text_stroke_image")));
        st.bind(7, item.value(QLatin1String("text_match_image")));
        st.bind(8,
            checkedFileName(QJsonValue(safeStringFrom(item.value(QLatin1String("iconfile")))),
                QJsonValue(QLatin1String(""))));
        st.bind(9, safeIntNumberFrom(item.value(QLatin1String("stroke_only"))));
        st.bind(10, locationPk);
        st.bind(11, safeIntNumberFrom(item.value(QLatin1String("ordering_id"))));
        st.bind(12, *subtitlePk);
        if (!st.run())
            return std::nullopt;
        itemPk = m_context->lastInsertRowId();
    }
    // set indexes kSetKeys and kSets together. A key that is absent or not an array adds no
    // pictures.
    for (int set = 0; set < 4; ++set) {
        const QJsonValue list = item.value(QLatin1String(kSetKeys[set]));
        if (!list.isArray())
            continue;
        for (const QJsonValue element : list.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject picture = element.toObject();
            // The small stroke pictures keep file name and caption as they
            // come; the other sets make them texts.
            const bool unconverted = kSets[set] == rules::ImageSet::StrokeSmall;
            QJsonValue filename = picture.value(QLatin1String("filename"));
            QJsonValue desc = picture.value(QLatin1String("desc"));
            if (!unconverted) {
                filename = safeStringFrom(filename);
                desc = safeStringFrom(desc);
            }
            // A rejected file name skips only that picture; the item and its other pictures are
            // still stored.
            if (filename.isString() && !isBaseFileName(filename.toString())) {
                reportRejectedName(filename.toString());
                continue;
            }
            Statement st = m_context->prepare(
                "INSERT INTO image (kind, bookitem_pk, filename, \"desc\", interval, ordering)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            st.bind(1, qint64(kSets[set]));
            st.bind(2, itemPk);
            st.bind(3, filename);
            st.bind(4, desc);
            st.bind(5, safeIntNumberFrom(picture.value(QLatin1String("interval"))));
            st.bind(6, safeIntNumberFrom(picture.value(QLatin1String("ordering"))));
            if (!st.run())
                return std::nullopt;
        }
    }
    if (!transaction.commit())
        return std::nullopt;
    return itemPk;
}

std::optional<rules::BookItem> DatabaseDAO::createBookItem(
    const QJsonObject &item, const rules::Location &location)
{
    // The new item is read back from the store with its location, subtitle and pictures.
    const std::optional<qint64> pk = insertBookItem(item, location.pk);
    if (!pk)
        return std::nullopt;
    std::vector<rules::BookItem> items = loadBookItems("b.pk = ?1", [&](Statement &st) { st.bind(1, *pk); });
    // Empty when the read-back fails, even though the item is already committed.
    if (items.empty())
        return std::nullopt;
    return std::move(items.front());
}

std::optional<rules::Subtitle> DatabaseDAO::createSubTitle(const QJsonValue &subtitle)
{
    RulesStore::Transaction transaction(*m_context);
    if (!transaction.isActive())
        return std::nullopt;
    const std::optional<qint64> pk = insertSubtitle(subtitle);
    if (!pk || !transaction.commit())
        return std::nullopt;
    // Read after the commit, so the values returned are the stored ones.
    Statement st = m_context->prepare("SELECT pk, id, label FROM subtitle WHERE pk = ?1");
    st.bind(1, *pk);
    if (st.next())
        return rules::Subtitle { st.int64(0), st.text(1), st.text(2) };
    return std::nullopt;
}

std::optional<qint64> DatabaseDAO::insertReliefItem(const QJsonObject &axisItem, bool isHorizontal)
{
    const qint64 axis = isHorizontal ? kHorizontalAxis : kVerticalAxis;
    const QJsonValue id = axisItem.value(QLatin1String("id"));
    {
        // An axis item is made once per id; later ones with that id keep
        // the first label and picture.
        Statement st = m_context->prepare(
            "SELECT pk FROM reliefitem WHERE axis = ?1 AND id IS ?2 ORDER BY pk LIMIT 1");
        st.bind(1, axis);
        st.bind(2, id);
        // An existing row with this axis and id returns its pk without a write; IS also lets a
        // null id match an earlier null id.
        if (st.next())
            return st.int64(0);
        // A failed lookup is not taken as "none found", so no duplicate row is inserted after an
        // error.
        if (st.failed())
            return std::nullopt;
    }
    Statement st
        = m_context->prepare("INSERT INTO reliefitem (axis, id, filename, label) VALUES (?1, ?2, ?3, ?4)");
    st.bind(1, axis);
    st.bind(2, id);
    // A rejected name is stored here as NULL, not as ''.
    st.bind(3, checkedFileName(axisItem.value(QLatin1String("filename")), QJsonValue(QJsonValue::Null)));
    st.bind(4, axisItem.value(QLatin1String("label")));
    if (!st.run())
        return std::nullopt;
    return m_context->lastInsertRowId();
}

// Returns the stored item, which is the earlier one when this axis and id already exist.
std::optional<rules::QuickReliefItem> DatabaseDAO::createReliefItem(
    const QJsonObject &axisItem, bool isHorizontal)
{
    RulesStore::Transaction transaction(*m_context);
    if (!transaction.isActive())
        return std::nullopt;
    const std::optional<qint64> pk = insertReliefItem(axisItem, isHorizontal);
    if (!pk || !transaction.commit())
        return std::nullopt;
    Statement st = m_context->prepare("SELECT pk, id, label, filename FROM reliefitem WHERE pk = ?1");
    st.bind(1, *pk);
    if (st.next())
        return reliefItemFrom(st, 0, isHorizontal);
    return std::nullopt;
}

std::optional<rules::Combination> DatabaseDAO::createCombination(const QJsonObject &combination)
{
    RulesStore::Transaction transaction(*m_context);
    if (!transaction.isActive())
        return std::nullopt;
    std::optional<qint64> horizontalPk;
    std::optional<qint64> verticalPk;
    std::optional<qint64> rulePk;
    const QJsonValue horizontal = combination.value(QLatin1String("horizontal"));
    // The assignment inside the condition keeps the pk, and a nested axis item that fails stops
    // the call before the combination is written. Because insertReliefItem reuses rows by axis and
    // id, an axis item that already exists is shared and not copied.
    if (horizontal.isObject() && !(horizontalPk = insertReliefItem(horizontal.toObject(), true)))
        return std::nullopt;
    const QJsonValue vertical = combination.value(QLatin1String("vertical"));
    if (vertical.isObject() && !(verticalPk = insertReliefItem(vertical.toObject(), false)))
        return std::nullopt;
    const QJsonValue bookItemId = combination.value(QLatin1String("bookItemId"));
    // The rule is looked up now: rule items must be stored first.
    if (isPresent(bookItemId))
        rulePk = bookItemPkForId(integerOf(bookItemId));
    qint64 pk = 0;
    {
        Statement st = m_context->prepare(
            "INSERT INTO combination (result, rule_pk, horizontal_pk, vertical_pk) VALUES (?1, ?2, ?3, ?4)");
        // result is bound exactly as the feed gives it.
        st.bind(1, combination.value(QLatin1String("result")));
        rulePk ? st.bind(2, *rulePk) : st.bindNull(2);
        horizontalPk ? st.bind(3, *horizontalPk) : st.bindNull(3);
        verticalPk ? st.bind(4, *verticalPk) : st.bindNull(4);
        if (!st.run())
            return std::nullopt;
        pk = m_context->lastInsertRowId();
    }
    if (!transaction.commit())
        return std::nullopt;
    // Read back after the commit, so the returned combination comes with its axis items and rule
    // joined.
    auto created = loadCombinations("WHERE c.pk = ?1", [&](Statement &st) { st.bind(1, pk); });
    if (!created || created->empty())
        return std::nullopt;
    return std::move(created->front());
}

// When ids repeat, the lowest pk wins.
std::optional<qint64> DatabaseDAO::bookItemPkForId(qint64 id)
{
    Statement st = m_context->prepare("SELECT pk FROM bookitem WHERE id = ?1 ORDER BY pk LIMIT 1");
    st.bind(1, id);
    if (st.next())
        return st.int64(0);
    return std::nullopt;
}

std::optional<rules::QuickReliefItem> DatabaseDAO::updateReliefItemWithCombinations(
    const ReliefItem &record, bool isHorizontal)
{
    // Looked up once for all the combinations; each combination below is written in its own
    // transaction.
    const std::optional<rules::QuickReliefItem> axisItem = quickReliefItemById(record.itemId, isHorizontal);
    for (const CombinationBase &combination : record.combinations) {
        RulesStore::Transaction transaction(*m_context);
        if (!transaction.isActive())
            return std::nullopt;
        const std::optional<qint64> rulePk = bookItemPkForId(combination.rule);
        // The two axis items are looked up by id on their own axes; one that is missing leaves its
        // column NULL.
        auto vertical = quickReliefItemById(combination.vertical, false);
        auto horizontal = quickReliefItemById(combination.horizontal, true);
        // Added to the axis item's combinations: that is its item there.
        if (axisItem)
            (isHorizontal ? horizontal : vertical) = axisItem;
        Statement st = m_context->prepare(
            "INSERT INTO combination (result, rule_pk, horizontal_pk, vertical_pk) VALUES (?1, ?2, ?3, ?4)");
        // Any true result is stored as 1.
        st.bind(1, qint64(combination.result ? 1 : 0));
        const auto bindRow = [&st](int column, const auto &row) {
            if (row)
                st.bind(column, qint64(row->pk));
            else
                st.bindNull(column);
        };
        if (rulePk)
            st.bind(2, *rulePk);
        else
            st.bindNull(2);
        bindRow(3, horizontal);
        bindRow(4, vertical);
        if (!st.run() || !transaction.commit())
            return std::nullopt;
    }
    // nullopt both when a write fails and when the record's axis item is not stored; in the second
    // case the combinations were still written.
    return axisItem;
}

std::optional<rules::Button> DatabaseDAO::createButton(const QString &key, const QString &value)
{
    RulesStore::Transaction transaction(*m_context);
    if (!transaction.isActive())
        return std::nullopt;
    Statement st = m_context->prepare("INSERT INTO button (id, label) VALUES (?1, ?2)");
    // A null key is stored, and returned, as an empty text.
    st.bind(1, key.isNull() ? QLatin1String("") : key);
    st.bind(2, value);
    if (!st.run())
        return std::nullopt;
    const qint64 pk = m_context->lastInsertRowId();
    if (!transaction.commit())
        return std::nullopt;
    // Built from the arguments and the new pk instead of being read back.
    return rules::Button { pk, key.isNull() ? QLatin1String("") : key, value };
}

bool DatabaseDAO::clearLocations()
{
    RulesStore::Transaction transaction(*m_context);
    if (!transaction.isActive())
        return false;
    // The four tables are emptied in one transaction, and a failed delete returns before the
    // commit.
    for (const char *sql :
        { "DELETE FROM location", "DELETE FROM bookitem", "DELETE FROM subtitle", "DELETE FROM image" })
        if (!m_context->exec(sql))
            return false;
    return transaction.commit();
}

bool DatabaseDAO::clearCombinations()
{
    RulesStore::Transaction transaction(*m_context);
    if (!transaction.isActive())
        return false;
    // The combination rows go before the reliefitem rows they point to.
    for (const char *sql : { "DELETE FROM combination", "DELETE FROM reliefitem" })
        if (!m_context->exec(sql))
            return false;
    return transaction.commit();
}

// ---- diagnostics ------------------------------------------------------------

void DatabaseDAO::showError(const QString &oldValue, const QString &newValue)
{
    // Logged both to the console and through ZRLogging.
    const QString text = QStringLiteral("Error occured : old[%1] - new[%2]").arg(oldValue, newValue);
    Console::warning(lcRules, text);
    ZRLogging::error(text);
}

int DatabaseDAO::bookItemErrorCheck(const rules::BookItem &item, const BookItemBase &oldBookItem)
{
    // Compares the legacy record with the stored item field by field; each difference is counted
    // and logged through showError.
    int differences = 0;
    // A missing text and an empty one are the same (QString compares so).
    const auto check = [&differences](const QString &oldValue, const QString &newValue) {
        if (oldValue == newValue)
            return;
        ++differences;
        showError(oldValue, newValue);
    };
    // Ids are compared as text, and a stored item without an id compares as "0".
    check(QString::number(oldBookItem.itemId), QString::number(item.id.value_or(0)));
    check(oldBookItem.strokeTitle, item.title_stroke);
    check(oldBookItem.matchTitle, item.title_match);
    check(oldBookItem.strokeText, item.text_stroke);
    check(oldBookItem.matchText, item.text_match);
    check(oldBookItem.strokeBigImageText, item.text_stroke_image);
    // An item without a location compares as an empty name.
    check(oldBookItem.location, item.location ? item.location->name : QString());
    check(oldBookItem.icon, item.iconfile);
    const QString subtitleId = oldBookItem.subtitleId.value_or(QString());
    // The subtitle is looked up by the record's id, not taken from the item. Its id and label are
    // then compared with the record's, so a missing subtitle row counts as differences unless the
    // record's values are empty.
    const std::optional<rules::Subtitle> subtitle = subTitleForId(subtitleId);
    check(subtitleId, subtitle ? subtitle->id : QString());
    check(oldBookItem.subtitle, subtitle ? subtitle->label : QString());
    return differences;
}
