/*
 * Keeps a record: a map of named properties plus an ordered list of child records, with a weak
 * link back to the parent, all behind the record's mutex. A file path is built from a name,
 * extension and folder below Documents. Files are read through PlainFile and decoded as a keyed
 * archive rooted at one key. Saving first takes a snapshot under the record's lock, then writes it
 * under the file's own turn, so an older snapshot never lands after a newer one. The child list is
 * shared copy-on-write, so readers copy a pointer and scan it without the lock.
 */
#include "ZRDataItem.h"

#include "AtomicFile.h"
#include "Console.h"
#include "FileFailure.h"
#include "NumberText.h"
#include "PlainFile.h"
#include "Sandbox.h"
#include "VariantValue.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <unordered_map>

namespace {

// Functions, not global objects: records may be made during static
// initialisation of other files.
QString defaultFolder()
{
    // The folder used when none is given, and the folder every new record starts in.
    return QStringLiteral("data");
}

QString defaultExtension()
{
    // The extension used by the shorter load and save forms.
    return QStringLiteral("data");
}

// Key of the archive's root object, used both when encoding and when decoding; files encoded under
// another key do not decode.
constexpr const char *kTopKey = "211067";
// Keys of the property map and of the child array inside each encoded record.
constexpr const char *kElementsKey = "ItemElements";
constexpr const char *kChildrenKey = "ItemChildrens";

// Registers the class with the archive under the name "ZRDataItem", the first name
// archiveClasses() lists.
const bool s_registered = ZRDataItem::registerArchiveClass<ZRDataItem>(QStringLiteral("ZRDataItem"));

// Saves of one file take turns at writing. Each save draws a ticket while
// it still holds the record's lock, so tickets follow the order of the
// snapshots; a save whose ticket is older than the one on disk skips its
// write, so an older snapshot can never land after a newer one.
struct FileTurn
{
    // Guards issued, the last ticket handed out for this path.
    std::mutex ticketMutex;
    quint64 issued = 0;
    // Held for the whole write, so at most one write of a path runs at a time.
    std::mutex writeMutex;
    quint64 written = 0; // guarded by writeMutex
};

FileTurn &fileTurn(const QString &path)
{
    static std::mutex mapMutex;
    static std::unordered_map<QString, std::unique_ptr<FileTurn>> turns;
    std::lock_guard guard(mapMutex);
    // Entries are made on first use and never removed. Each sits behind a unique_ptr, so the
    // returned reference stays valid when the map rehashes.
    auto &slot = turns[path];
    if (!slot)
        slot = std::make_unique<FileTurn>();
    return *slot;
}

// Names and folders become parts of a path; names may come from a web
// service (club and course ids), so they must not reach outside Documents.
bool isSafeName(const QString &name)
{
    // Example: "club12" passes, while "..", "a/b" and any text holding a zero character fail.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0))
        && name != QStringLiteral(".") && name != QStringLiteral("..");
}

bool isSafeFolder(const QString &folder)
{
    // Absolute paths are refused, but a folder may have several parts.
    if (folder.isEmpty() || folder.contains(u'\\') || folder.contains(QChar(0)) || folder.startsWith(u'/'))
        return false;
    const QStringList parts = folder.split(u'/');
    // Example: "data/clubs" passes, while "data/../x" and "./data" fail on one of their parts.
    return std::none_of(parts.begin(), parts.end(),
        [](const QString &part) { return part == QStringLiteral("..") || part == QStringLiteral("."); });
}

QString recordPath(const QString &name, const QString &extension, const QString &folder)
{
    // Any unsafe part makes the whole path null, which every caller treats as failure.
    if (!isSafeName(name) || !isSafeFolder(folder) || extension.contains(u'/') || extension.contains(u'\\'))
        return QString();
    // Example: name "7", extension "data" and folder "data" give "<Documents>/data/7.data".
    return QStringLiteral("%1/%2/%3.%4").arg(Sandbox::documents(), folder, name, extension);
}

// The platform's description of a date, as a text property reads it.
QString dateText(const QDateTime &date)
{
    // Always written in UTC with a fixed "+0000" suffix, whatever the date's own zone.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString textOf(const QVariant &value)
{
    // Only the listed types have a text form; any other type, including maps and lists, reads as
    // an empty text.
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return NumberText::fromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::shortest(value.toDouble());
    case QMetaType::QDateTime:
        return dateText(value.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return QString();
    }
}

QString rectText(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(NumberText::shortest(rect.x()), NumberText::shortest(rect.y()),
            NumberText::shortest(rect.width()), NumberText::shortest(rect.height()));
}

// Reads "{{x, y}, {w, h}}" leniently: the numbers in order, missing ones 0.
QRectF rectFromText(QStringView text)
{
    double numbers[4] = { 0, 0, 0, 0 };
    int count = 0;
    qsizetype start = -1;
    // The loop runs one step past the end, so a number at the end of the text is still closed by
    // the i == size case. Example: "{{5, 6}}" fills 5 and 6 and leaves width and height at 0. The
    // space between "}," and "{" trims to nothing and is skipped.
    for (qsizetype i = 0; i <= text.size() && count < 4; ++i) {
        const bool separator
            = i == text.size() || text.at(i) == u'{' || text.at(i) == u'}' || text.at(i) == u',';
        if (!separator) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0) {
            const QStringView token = text.mid(start, i - start).trimmed();
            if (!token.isEmpty())
                numbers[count++] = NumberText::doubleValue(token);
            start = -1;
        }
    }
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace

// Every new record starts in the default folder. Naming s_registered in the body counts as a use
// of the registration flag.
ZRDataItem::ZRDataItem()
    : m_folder(defaultFolder())
{
    (void)s_registered;
}

ZRDataItem::~ZRDataItem() = default;

ZRDataItem::Ptr ZRDataItem::create()
{
    // Records must be held by a shared pointer, because addChild calls shared_from_this() on the
    // parent.
    return std::make_shared<ZRDataItem>();
}

// Files

ZRDataItem::Ptr ZRDataItem::load(const QString &name)
{
    return load(name, defaultFolder());
}

ZRDataItem::Ptr ZRDataItem::load(const QString &name, const QString &folder)
{
    return load(name, defaultExtension(), folder);
}

ZRDataItem::Ptr ZRDataItem::load(const QString &name, const QString &extension, const QString &folder)
{
    // An unsafe name or folder gives null without a warning.
    const QString path = recordPath(name, extension, folder);
    if (path.isEmpty())
        return nullptr;
    // Anything but a plain file is refused (and named) by the reader: a pipe
    // planted here would otherwise hold the app in the open for good.
    const PlainFile::Contents contents = PlainFile::read(path);
    // Only a Failed read is logged; any other result that is not ok returns null silently.
    if (contents.status == PlainFile::Status::Failed)
        Console::warning(lcKit, QStringLiteral("Not read: %1: %2").arg(path, contents.error));
    if (!contents.ok())
        return nullptr;

    QString error;
    const Ptr item = fromData(contents.bytes, &error);
    if (!item) {
        // The caller starts afresh and its next save replaces the file; a
        // copy beside it keeps what was there.
        FileFailure::keepDamaged(path, error);
        return nullptr;
    }
    // The folder is set after decoding, because decodeFromArchive clears it; a later save then
    // goes back to the same folder.
    item->setFolder(folder);
    return item;
}

ZRDataItem::Ptr ZRDataItem::fromData(const QByteArray &data, QString *error)
{
    KeyedUnarchiver unarchiver(data);
    // The root must decode as a ZRDataItem; any other class, or a damaged archive, gives null.
    auto item = std::dynamic_pointer_cast<ZRDataItem>(unarchiver.decodeRootObject(kTopKey));
    if (!item || !unarchiver.isValid()) {
        // A valid archive whose root is not a record gets its own message; otherwise the
        // unarchiver's error is passed on.
        if (error)
            *error = unarchiver.isValid() ? QStringLiteral("the top object is not a record")
                                          : unarchiver.error();
        return nullptr;
    }
    return item;
}

bool ZRDataItem::save(const QString &name)
{
    return save(name, defaultExtension());
}

bool ZRDataItem::save(const QString &name, const QString &extension)
{
    // If no snapshot can be taken, as for an unsafe path, the save fails before any write.
    const auto taken = snapshot(name, extension);
    return taken && write(*taken);
}

std::optional<ZRDataItem::Snapshot> ZRDataItem::snapshot(const QString &name)
{
    return snapshot(name, defaultExtension());
}

std::optional<ZRDataItem::Snapshot> ZRDataItem::snapshot(const QString &name, const QString &extension)
{
    const QString folder = this->folder();
    const QString path = recordPath(name, extension, folder);
    if (path.isEmpty()) {
        // The report names the attempted folder/name.extension, since recordPath returned no path.
        FileFailure::saveFailed(QStringLiteral("%1/%2.%3").arg(folder, name, extension),
            QStringLiteral("not a name or folder a record may have"));
        return std::nullopt;
    }
    return snapshotOfPath(path);
}

ZRDataItem::Snapshot ZRDataItem::snapshotOfPath(const QString &path)
{
    // The turn is looked up before the record's lock is taken, so the map's mutex is never held
    // under the record's lock.
    FileTurn &turn = fileTurn(path);
    Snapshot snapshot { path, {}, 0 };
    // Encoding under the record's lock gives a consistent snapshot (a
    // caller in the middle of a multi-step change already holds it); the
    // write holds only the file's turn, so a slow disk never blocks the
    // record's readers.
    std::lock_guard recordGuard(m_mutex);
    KeyedArchiver archiver;
    archiver.encodeRootObject(kTopKey, this);
    snapshot.data = archiver.finish();
    std::lock_guard ticketGuard(turn.ticketMutex);
    // The ticket is drawn after encoding while the record's lock is still held, so a later
    // snapshot of the record always gets a larger ticket. Example: snapshot A gets 3 and B gets 4.
    // If B is written first, written becomes 4 and A's write is skipped.
    snapshot.ticket = ++turn.issued;
    return snapshot;
}

bool ZRDataItem::write(const Snapshot &snapshot)
{
    FileTurn &turn = fileTurn(snapshot.path);
    std::lock_guard writeGuard(turn.writeMutex);
    // Equal tickets pass, so the same snapshot may be written again.
    if (snapshot.ticket < turn.written)
        return true; // a newer snapshot of this file is on disk already
    if (snapshot.data.isEmpty()) {
        FileFailure::saveFailed(snapshot.path, QStringLiteral("the record could not be encoded"));
        return false;
    }
    // Reports its own failure; the old file stays.
    if (!AtomicFile::write(snapshot.path, snapshot.data))
        return false;
    // written advances only after a successful write. After a failed write the older ticket stays,
    // so an earlier snapshot may still be written.
    turn.written = snapshot.ticket;
    return true;
}

// Properties

bool ZRDataItem::hasProperty(const QString &key) const
{
    std::lock_guard guard(m_mutex);
    return m_elements.contains(key);
}

void ZRDataItem::addStringProperty(const QString &key, const QString &value)
{
    bool existed;
    {
        std::lock_guard guard(m_mutex);
        existed = m_elements.contains(key);
        // A null text is stored as an empty one. The hook hears "replaced" when the key existed
        // before, and "added" otherwise.
        m_elements.insert(key, value.isNull() ? QStringLiteral("") : value);
    }
    elementsChanged(key, existed ? kContextReplaced : kContextAdded);
}

void ZRDataItem::addIntegerProperty(const QString &key, int value)
{
    {
        std::lock_guard guard(m_mutex);
        // Integers and doubles are stored as text, so stringProperty returns that text and the
        // typed getters convert it back through VariantValue.
        m_elements.insert(key, NumberText::fromInt(value));
    }
    // Reports "added" even when the key already existed.
    elementsChanged(key, kContextAdded);
}

void ZRDataItem::addDoubleProperty(const QString &key, double value)
{
    {
        std::lock_guard guard(m_mutex);
        // Kept with six decimals, so any precision beyond that is lost.
        m_elements.insert(key, NumberText::fixed(value, 6));
    }
    elementsChanged(key, kContextAdded);
}

void ZRDataItem::addBooleanProperty(const QString &key, bool value)
{
    {
        std::lock_guard guard(m_mutex);
        // Stored as a bool, which stringProperty reads back as "1" or "0".
        m_elements.insert(key, value);
    }
    elementsChanged(key, kContextReplaced);
}

void ZRDataItem::addDateProperty(const QString &key, const QDateTime &value)
{
    {
        // Valid dates are stored converted to UTC, so dateProperty returns them in UTC.
        std::lock_guard guard(m_mutex);
        // No date is no value: the key then reads as none.
        if (value.isValid())
            m_elements.insert(key, value.toUTC());
        else
            m_elements.remove(key);
    }
    elementsChanged(key, kContextReplaced);
}

void ZRDataItem::addRectProperty(const QString &key, const QRectF &value)
{
    addStringProperty(key, rectText(value));
}

void ZRDataItem::addObjectProperty(const QString &key, const QVariant &value)
{
    // Unlike the typed setters, this method and removeProperty call no change hook. A null value
    // removes the key.
    std::lock_guard guard(m_mutex);
    if (value.isNull())
        m_elements.remove(key);
    else
        m_elements.insert(key, value);
}

void ZRDataItem::removeProperty(const QString &key)
{
    std::lock_guard guard(m_mutex);
    m_elements.remove(key);
}

QString ZRDataItem::stringProperty(const QString &key) const
{
    std::lock_guard guard(m_mutex);
    const auto it = m_elements.constFind(key);
    // A missing key gives an empty text, not a null one, so callers cannot tell it apart from an
    // empty value.
    if (it == m_elements.constEnd())
        return QStringLiteral("");
    return textOf(*it);
}

qint64 ZRDataItem::integerProperty(const QString &key) const
{
    std::lock_guard guard(m_mutex);
    return VariantValue::integerValue(m_elements.value(key));
}

double ZRDataItem::doubleProperty(const QString &key) const
{
    std::lock_guard guard(m_mutex);
    return VariantValue::doubleValue(m_elements.value(key));
}

bool ZRDataItem::booleanProperty(const QString &key) const
{
    std::lock_guard guard(m_mutex);
    return VariantValue::boolValue(m_elements.value(key));
}

QDateTime ZRDataItem::dateProperty(const QString &key) const
{
    std::lock_guard guard(m_mutex);
    const QVariant value = m_elements.value(key);
    // Only a stored date counts; a date kept as text reads as an invalid date.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime();
}

QRectF ZRDataItem::rectProperty(const QString &key) const
{
    std::lock_guard guard(m_mutex);
    const QVariant value = m_elements.value(key);
    // Only text values are parsed, since addRectProperty stores rectangles as text; any other
    // value gives a null rectangle.
    if (value.typeId() != QMetaType::QString)
        return QRectF();
    return rectFromText(value.toString());
}

QVariant ZRDataItem::objectProperty(const QString &key) const
{
    std::lock_guard guard(m_mutex);
    return m_elements.value(key);
}

QStringList ZRDataItem::properties() const
{
    std::lock_guard guard(m_mutex);
    return m_elements.keys();
}

int ZRDataItem::numberofElements() const
{
    std::lock_guard guard(m_mutex);
    return int(m_elements.size());
}

QVariantMap ZRDataItem::getElements() const
{
    std::lock_guard guard(m_mutex);
    // Returned by value, so later changes to the record do not show in the result.
    return m_elements;
}

QString ZRDataItem::valueForKey(const QString &key) const
{
    return stringProperty(key);
}

int ZRDataItem::uniqueId() const
{
    std::lock_guard guard(m_mutex);
    // Example: "id" stored as "42" gives 42. A stored number too large for int, such as
    // 5000000000, is clamped to 2147483647.
    const QVariant value = m_elements.value(QStringLiteral("id"));
    if (value.typeId() == QMetaType::QString)
        return NumberText::intValue(value.toString());
    const qint64 v = VariantValue::integerValue(value);
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Children

template <typename Change> bool ZRDataItem::changeChildren(Change change)
{
    std::lock_guard guard(m_mutex);
    // Snapshots are only taken under the lock, so when nobody holds one the
    // list can change in place; copying every time made building a list of
    // n children cost n squared.
    if (m_children && m_children.use_count() == 1)
        return change(const_cast<std::vector<Ptr> &>(*m_children));
    // Otherwise the change is applied to a fresh copy, which replaces the list only when change
    // returns true. A refused change leaves the old list, or the absence of one, untouched.
    auto list
        = m_children ? std::make_shared<std::vector<Ptr>>(*m_children) : std::make_shared<std::vector<Ptr>>();
    if (!change(*list))
        return false;
    m_children = std::move(list);
    return true;
}

ZRDataItem::List ZRDataItem::children()
{
    std::lock_guard guard(m_mutex);
    // The first call puts an empty list in place of none; the caller gets its own copy of the
    // pointers.
    if (!m_children)
        m_children = std::make_shared<const std::vector<Ptr>>();
    return *m_children;
}

int ZRDataItem::numberOfChilds() const
{
    std::lock_guard guard(m_mutex);
    return m_children ? int(m_children->size()) : 0;
}

ZRDataItem::Ptr ZRDataItem::childrenAtIndex(int index) const
{
    std::lock_guard guard(m_mutex);
    // Negative and out-of-range indexes give null rather than failing.
    if (!m_children || index < 0 || size_t(index) >= m_children->size())
        return nullptr;
    return (*m_children)[size_t(index)];
}

void ZRDataItem::addChild(const Ptr &child)
{
    if (!child)
        return;
    changeChildren([&](std::vector<Ptr> &list) {
        list.push_back(child);
        return true;
    });
    // The parent link is set after the list has changed and outside the record's lock. The child
    // keeps only a weak link, so it never keeps its parent alive.
    child->setParent(shared_from_this());
    childsChangedWithContext(kContextAdded);
}

void ZRDataItem::addChild(const Ptr &child, int index)
{
    if (!child)
        return;
    const bool changed = changeChildren([&](std::vector<Ptr> &list) {
        // An index equal to the size appends. Any other out-of-range index leaves the list, the
        // parent link and the hook untouched.
        if (index < 0 || size_t(index) > list.size())
            return false;
        list.insert(list.begin() + index, child);
        return true;
    });
    if (!changed)
        return;
    child->setParent(shared_from_this());
    childsChangedWithContext(kContextAdded);
}

void ZRDataItem::removeChild(const Ptr &child)
{
    changeChildren([&](std::vector<Ptr> &list) {
        // Removes every occurrence of the pointer; the hook runs even when nothing matched.
        list.erase(std::remove(list.begin(), list.end(), child), list.end());
        return true;
    });
    childsChangedWithContext(kContextRemoved);
}

void ZRDataItem::removeChildAtIndex(int index)
{
    const bool changed = changeChildren([&](std::vector<Ptr> &list) {
        if (index < 0 || size_t(index) >= list.size())
            return false;
        list.erase(list.begin() + index);
        return true;
    });
    // Unlike removeChild, an invalid index runs no hook.
    if (changed)
        childsChangedWithContext(kContextRemoved);
}

void ZRDataItem::removeAllChildrens()
{
    changeChildren([](std::vector<Ptr> &list) {
        list.clear();
        return true;
    });
    // The hook runs even when the list was already empty.
    childsChangedWithContext(kContextRemoved);
}

bool ZRDataItem::hasChildWithProperty(const QString &key) const
{
    // Only the first child is checked; later children are not looked at.
    const Ptr first = childrenAtIndex(0);
    return first && first->hasProperty(key);
}

ZRDataItem::Ptr ZRDataItem::childrenWithProperty(const QString &key, const QString &value) const
{
    ChildList list;
    {
        std::lock_guard guard(m_mutex);
        // Only the pointer is copied under the lock. While it is held, changeChildren must take
        // its copying path, so the scan sees a list nobody edits. Each child's own lock is then
        // taken without this one held.
        list = m_children;
    }
    if (!list)
        return nullptr;
    for (const Ptr &child : *list) {
        // Matching goes through stringProperty, so numbers match only in their stored text form.
        if (child && child->stringProperty(key) == value)
            return child;
    }
    return nullptr;
}

std::optional<ZRDataItem::List> ZRDataItem::childrensForProperty(
    const QString &key, const QString &value) const
{
    ChildList list;
    {
        std::lock_guard guard(m_mutex);
        list = m_children;
    }
    if (!list)
        return std::nullopt;
    List found;
    for (const Ptr &child : *list) {
        if (child && child->stringProperty(key) == value)
            found.push_back(child);
    }
    // No match gives no value rather than an empty list, just as a record that never had children
    // does.
    if (found.empty())
        return std::nullopt;
    return found;
}

void ZRDataItem::sortChildrenBy(const QString &key, int type)
{
    std::lock_guard guard(m_mutex);
    if (!m_children)
        return;
    // Sorts a copy and swaps it in, so lists already handed to readers keep their old order; no
    // change hook runs.
    auto sorted = std::make_shared<std::vector<Ptr>>(*m_children);
    // Read each sort key once, then order the children by it.
    std::vector<std::pair<QVariant, Ptr>> keyed;
    keyed.reserve(sorted->size());
    // Each child's key is read under the child's own lock while this record's lock is held.
    for (const Ptr &child : *sorted) {
        QVariant sortKey;
        switch (type) {
        case SortByInteger:
            sortKey = child->integerProperty(key);
            break;
        case SortByFloatDescending:
            sortKey = VariantValue::floatValue(child->objectProperty(key));
            break;
        case SortByDateNewestFirst:
            sortKey = child->dateProperty(key);
            break;
        default:
            sortKey = child->stringProperty(key);
            break;
        }
        keyed.emplace_back(std::move(sortKey), child);
    }
    switch (type) {
    case SortByInteger:
        // Ascending by integer. The sort is stable, so children with equal keys keep their
        // relative order.
        std::stable_sort(keyed.begin(), keyed.end(),
            [](const auto &a, const auto &b) { return a.first.toLongLong() < b.first.toLongLong(); });
        break;
    case SortByFloatDescending:
        // Largest value first.
        std::stable_sort(keyed.begin(), keyed.end(),
            [](const auto &a, const auto &b) { return a.first.toFloat() > b.first.toFloat(); });
        break;
    case SortByDateNewestFirst:
        // Newest first; records without a date go last.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
            const QDateTime da = a.first.toDateTime();
            const QDateTime db = b.first.toDateTime();
            // Example: comparing a dated child with an undated one returns true, so the dated
            // child goes first. Two undated children compare as equal and keep their order.
            if (!db.isValid())
                return da.isValid();
            if (!da.isValid())
                return false;
            return da > db;
        });
        break;
    default: {
        // Any other type sorts by the text value in the current locale's order, ignoring case.
        QCollator collator { QLocale() };
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(keyed.begin(), keyed.end(), [&collator](const auto &a, const auto &b) {
            return collator.compare(a.first.toString(), b.first.toString()) < 0;
        });
        break;
    }
    }
    for (size_t i = 0; i < keyed.size(); ++i)
        (*sorted)[i] = std::move(keyed[i].second);
    m_children = std::move(sorted);
}

// Links

ZRDataItem::Ptr ZRDataItem::parent() const
{
    std::lock_guard guard(m_mutex);
    // Null once the parent has been destroyed, since only a weak link is kept.
    return m_parent.lock();
}

void ZRDataItem::setParent(const Ptr &parent)
{
    std::lock_guard guard(m_mutex);
    m_parent = parent;
}

QString ZRDataItem::folder() const
{
    std::lock_guard guard(m_mutex);
    return m_folder;
}

void ZRDataItem::setFolder(const QString &folder)
{
    std::lock_guard guard(m_mutex);
    m_folder = folder;
}

// Hooks and diagnostics

void ZRDataItem::elementsChanged(const QString &, int)
{ }

// Hooks called after changes; they do nothing here.
void ZRDataItem::childsChangedWithContext(int)
{ }

// Does nothing; the two-argument form prints the tree.
void ZRDataItem::dump(bool)
{ }

void ZRDataItem::dump(int level, int maxLevel)
{
    QVariantMap elements;
    ChildList list;
    {
        std::lock_guard guard(m_mutex);
        elements = m_elements;
        list = m_children;
    }
    const QString indent(level * 2, u' ');
    Console::detail(lcKit,
        QStringLiteral("%1record: %2 properties, %3 children")
            .arg(indent, NumberText::fromInt(elements.size()),
                NumberText::fromInt(list ? qint64(list->size()) : 0)));
    for (auto it = elements.cbegin(); it != elements.cend(); ++it) {
        QString value = textOf(*it);
        // Values longer than 80 characters are cut to 80 and followed by "...".
        if (value.size() > 80)
            value = value.left(80) + QStringLiteral("...");
        Console::detail(lcKit, QStringLiteral("%1  %2 = %3").arg(indent, it.key(), value));
    }
    // Children are printed only while level is below maxLevel, so a maxLevel of 0 prints just this
    // record.
    if (!list || level >= maxLevel)
        return;
    for (const Ptr &child : *list) {
        if (child)
            child->dump(level + 1, maxLevel);
    }
}

QString ZRDataItem::toXML() const
{
    QVariantMap elements;
    ChildList list;
    {
        std::lock_guard guard(m_mutex);
        elements = m_elements;
        list = m_children;
    }
    // The "type" property names the element; a record without one gets empty tags, "<>" and "</>".
    const QString type = elements.contains(QStringLiteral("type"))
        ? textOf(elements.value(QStringLiteral("type")))
        : QString();
    QString xml = QStringLiteral("<%1>\n").arg(type);
    if (elements.size() > 1) {
        xml += QStringLiteral("<attributes>\n");
        for (auto it = elements.cbegin(); it != elements.cend(); ++it) {
            if (it.key() == QStringLiteral("type"))
                continue;
            // Values are outside text (names, notes): escaped so that they
            // cannot end an element or open one.
            xml += QStringLiteral("<%1>%2</%1>\n").arg(it.key(), textOf(*it).toHtmlEscaped());
        }
        xml += QStringLiteral("</attributes>\n");
    }
    if (list && !list->empty()) {
        xml += QStringLiteral("<childs>\n");
        for (const Ptr &child : *list) {
            if (child)
                xml += child->toXML();
        }
        xml += QStringLiteral("</childs>\n");
    }
    xml += QStringLiteral("</%1>\n").arg(type);
    return xml;
}

// Keyed-archive form

QStringList ZRDataItem::archiveClasses() const
{
    // Class names written into the archive for this record, with the class's own name first.
    return { QStringLiteral("ZRDataItem"), QStringLiteral("NSObject") };
}

void ZRDataItem::encodeWithArchiver(KeyedArchiver &archiver) const
{
    QVariantMap elements;
    ChildList list;
    {
        std::lock_guard guard(m_mutex);
        elements = m_elements;
        list = m_children;
    }
    // Encoded from copies taken under the lock. With no child list, a null object is written under
    // the children key.
    archiver.encodeValue(kElementsKey, elements, KeyedArchiver::Form::Mutable);
    if (list)
        archiver.encodeObjectArray(kChildrenKey, *list, KeyedArchiver::Form::Mutable);
    else
        archiver.encodeObject(kChildrenKey, nullptr);
}

bool ZRDataItem::decodeFromArchive(KeyedUnarchiver &unarchiver)
{
    QVariantMap elements;
    // A missing or null property map decodes as an empty one; any value that is not a map fails
    // the whole decode.
    if (!unarchiver.isNull(kElementsKey)) {
        const QVariant value = unarchiver.decodeValue(kElementsKey);
        if (value.typeId() != QMetaType::QVariantMap) {
            unarchiver.fail(QStringLiteral("record properties are not a dictionary"));
            return false;
        }
        elements = value.toMap();
    }
    ChildList list;
    // With no child array the list stays null; any element that is not a record fails the decode.
    if (auto objects = unarchiver.decodeObjectArray(kChildrenKey)) {
        auto children = std::make_shared<std::vector<Ptr>>();
        children->reserve(objects->size());
        for (auto &object : *objects) {
            auto child = std::dynamic_pointer_cast<ZRDataItem>(object);
            if (!child) {
                unarchiver.fail(QStringLiteral("a child is not a record"));
                return false;
            }
            children->push_back(std::move(child));
        }
        list = std::move(children);
    }
    if (!unarchiver.isValid())
        return false;
    // Nothing is assigned until everything has decoded, so a failed decode leaves the record as it
    // was.
    std::lock_guard guard(m_mutex);
    m_elements = std::move(elements);
    m_children = std::move(list);
    // Folders are not stored: only the loaded root gets one.
    m_folder = QString();
    return true;
}
