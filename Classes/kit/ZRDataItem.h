#pragma once

#include "KeyedArchive.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The one record type of the app: named properties plus an ordered list of
// child records, saved as a keyed archive under Documents/<folder>/<name>.data.
//
// Property values are QVariant: QString, bool, qint64, double, QDateTime
// (UTC), QByteArray, QVariantList, QVariantMap; a null QVariant is "none".
// The typed setters decide how a value is stored (integers and doubles as
// text), the getters read whatever is stored as forgivingly as possible.
//
// Threads: records are shared between threads; any thread may call any
// method. Every read and change of the property map or the child list takes
// the record's own re-entrant lock. A change that needs several steps takes
// lock() around them. The change hooks run on the changing thread after the
// lock is released.
class ZRDataItem : public std::enable_shared_from_this<ZRDataItem>, public KeyedArchivable
{
public:
    using Ptr = std::shared_ptr<ZRDataItem>;
    using List = std::vector<Ptr>;

    // Records always live in a shared pointer; use create().
    ZRDataItem();
    ~ZRDataItem() override;
    ZRDataItem(const ZRDataItem &) = delete;
    ZRDataItem &operator=(const ZRDataItem &) = delete;

    static Ptr create();

    // Files: Documents/<folder>/<name>.<extension>, folder "data" and
    // extension "data" unless given. None when the file is missing or
    // cannot be decoded; the returned root gets the folder it came from.
    static Ptr load(const QString &name);
    static Ptr load(const QString &name, const QString &folder);
    static Ptr load(const QString &name, const QString &extension, const QString &folder);
    // The record tree in the bytes of a record file; none, and the reason
    // when asked, when they are not one.
    static Ptr fromData(const QByteArray &data, QString *error = nullptr);
    // Writes this record and everything below it into the record's folder
    // (which must exist), replacing the file atomically. False on failure,
    // which is logged with the file and the reason (FileFailure). The
    // record is encoded under its lock and written after that lock is
    // released, one writer of a file at a time.
    bool save(const QString &name);
    bool save(const QString &name, const QString &extension);

    // The same save in two steps, for an owner that takes the snapshot
    // under a lock of its own and writes after releasing it: the encoded
    // record with its turn among the writers of its file (none, logged,
    // when the name or folder is not one a record may have), then the
    // write, which skips a snapshot older than one already written.
    struct Snapshot
    {
        QString path;
        QByteArray data;
        quint64 ticket = 0;
    };
    std::optional<Snapshot> snapshot(const QString &name);
    std::optional<Snapshot> snapshot(const QString &name, const QString &extension);
    static bool write(const Snapshot &snapshot);

    // Properties.
    bool hasProperty(const QString &key) const;
    void addStringProperty(const QString &key, const QString &value);
    void addIntegerProperty(const QString &key, int value);
    void addDoubleProperty(const QString &key, double value);
    void addBooleanProperty(const QString &key, bool value);
    void addDateProperty(const QString &key, const QDateTime &value);
    void addRectProperty(const QString &key, const QRectF &value);
    void addObjectProperty(const QString &key, const QVariant &value);
    void removeProperty(const QString &key);

    QString stringProperty(const QString &key) const;
    qint64 integerProperty(const QString &key) const;
    double doubleProperty(const QString &key) const;
    bool booleanProperty(const QString &key) const;
    QDateTime dateProperty(const QString &key) const;
    QRectF rectProperty(const QString &key) const;
    QVariant objectProperty(const QString &key) const;

    QStringList properties() const;
    int numberofElements() const;
    QVariantMap getElements() const;
    // The same as stringProperty, for lookups by key.
    QString valueForKey(const QString &key) const;
    // The 32-bit integer value of the property "id".
    int uniqueId() const;

    // Children. children() hands out a copy (and creates the empty list
    // when there is none yet); changes install a new list, so a copy is
    // never disturbed.
    List children();
    int numberOfChilds() const;
    Ptr childrenAtIndex(int index) const;
    void addChild(const Ptr &child);
    void addChild(const Ptr &child, int index);
    void removeChild(const Ptr &child);
    void removeChildAtIndex(int index);
    void removeAllChildrens();
    bool hasChildWithProperty(const QString &key) const;
    Ptr childrenWithProperty(const QString &key, const QString &value) const;
    std::optional<List> childrensForProperty(const QString &key, const QString &value) const;
    // The orders of sortChildrenBy; any other number sorts by text.
    enum SortType {
        SortByText = 0, // case-insensitive in the user's language
        SortByInteger = 1, // ascending
        SortByFloatDescending = 2, // as 32-bit floats
        SortByDateNewestFirst = 3,
    };
    void sortChildrenBy(const QString &key, int type);

    // Links. The parent is not owned and reads as none once it is gone.
    Ptr parent() const;
    void setParent(const Ptr &parent);
    QString folder() const;
    void setFolder(const QString &folder);

    // Change hooks, called after the lock is released on the thread that
    // made the change, with one of the contexts below.
    static constexpr int kContextAdded = 2; // a new key, or a child added
    static constexpr int kContextRemoved = 3; // a child removed
    static constexpr int kContextReplaced = 4; // a key's value replaced
    virtual void elementsChanged(const QString &key, int context);
    virtual void childsChangedWithContext(int context);

    // Diagnostics: dump(bool) is a hook that does nothing; the level form
    // prints the tree to the console.
    virtual void dump(bool flag);
    void dump(int level, int maxLevel);
    QString toXML() const;

    std::recursive_mutex &lock() const { return m_mutex; }

    // Keyed-archive form.
    QStringList archiveClasses() const override;
    void encodeWithArchiver(KeyedArchiver &archiver) const override;
    // Fills a new record from an archived one; false when the fields do not
    // fit.
    bool decodeFromArchive(KeyedUnarchiver &unarchiver);
    // Lets files name a record class: objects archived under className are
    // decoded as T (made by T::create()).
    template <typename T> static bool registerArchiveClass(const QString &className)
    {
        return KeyedUnarchiver::registerClass(className, [](KeyedUnarchiver &unarchiver) {
            auto item = T::create();
            return item->decodeFromArchive(unarchiver) ? std::shared_ptr<KeyedArchivable>(item) : nullptr;
        });
    }

private:
    using ChildList = std::shared_ptr<const std::vector<Ptr>>;
    Snapshot snapshotOfPath(const QString &path);
    template <typename Change> bool changeChildren(Change change);

    mutable std::recursive_mutex m_mutex;
    std::weak_ptr<ZRDataItem> m_parent;
    QVariantMap m_elements;
    ChildList m_children;
    QString m_folder;
};
