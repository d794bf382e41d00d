#pragma once

#include "StopToken.h"
#include "ZRDataItem.h"
#include "ZRXmlParser.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

// Builds a tree of records from an XML reply: the first "container" or
// "channel" element (at any depth) becomes the root record, every "item"
// element a record below the enclosing item or the root. Attributes and
// leaf elements become text properties; a name already taken is numbered
// ("code2" ... "code1000") and dropped after that. An item's end stores the
// text seen since the most recent element start as "text".
//
// An "item" that opens before any root exists hangs nowhere: it and its
// content are read but not kept, so a reply without a root gives none.
//
// Readers are used on one thread; the class operations may be called from
// any thread (download() blocks it, so callers use worker threads).
class ZRDataItemDownloader : public ZRXmlParser
{
public:
    // Renames elements before they are read (a null function renames
    // nothing).
    using Processor = std::function<QString(const QString &)>;
    // Called with the root record, or none with the reason of a failed
    // download (an empty reason when the reply did not parse).
    using Completion = std::function<void(ZRDataItem::Ptr root, const QString &error)>;

    explicit ZRDataItemDownloader(Processor processor = {});

    // The root record of the last run; none until a root element opened.
    ZRDataItem::Ptr data() const { return m_data; }
    // Parses and keeps the tree; false on a parse error.
    bool parse(const QByteArray &bytes);

    // None on a parse error (logged) or when there is no root element.
    static ZRDataItem::Ptr parse(const QByteArray &bytes, const Processor &processor);
    static ZRDataItem::Ptr parseWithContent(const QString &text, const Processor &processor);
    // The XML file at the path; none, logged, when it cannot be read or
    // does not parse.
    static ZRDataItem::Ptr load(const QString &path, const Processor &processor);

    // One GET of the address, on the calling thread, with a time-out and a
    // body limit (0: the HTTP client's default).
    // A transport failure, a status other than 2xx or an empty body is a
    // failed download ("Data was not downloaded"), never data; a body that
    // does not parse gives none with "Data was not parsed properly".
    static ZRDataItem::Ptr download(
        const QString &address, const Processor &processor, int timeoutSeconds = 60, qint64 maxBodyBytes = 0);
    // The same, given up within a fraction of a second once `stop` reads
    // true (the task's token of the executor).
    static ZRDataItem::Ptr download(const QString &address, const Processor &processor, int timeoutSeconds,
        qint64 maxBodyBytes, const StopToken &stop);
    // The same on the application's executor; the completion runs on its
    // worker thread, or at once with the reason "stopped" when the executor
    // takes no more work. `owner` stops the download when its owner goes.
    static void download(const QString &address, const Processor &processor, Completion completion,
        int timeoutSeconds = 60, const StopToken &owner = StopToken());

protected:
    void startOfElement(
        const QString &name, const Attributes &attributes, const QString &originalTag) override;
    void endOfElement(const QString &name) override;
    QString validateElement(const QString &name) override;

private:
    // Stores the value under the name, or under the first free numbered
    // form of it; dropped once "name1000" is taken.
    void addNumbered(ZRDataItem &item, const QString &name, const QString &value);
    static ZRDataItem::Ptr downloadWithReason(const QString &address, const Processor &processor,
        int timeoutSeconds, qint64 maxBodyBytes, QString *reason, const StopToken &stop = StopToken());

    Processor m_processor;
    ZRDataItem::Ptr m_data;
    ZRDataItem::Ptr m_currentItem;
    // Per record and name: the number the next clash starts from.
    QHash<const ZRDataItem *, QHash<QString, int>> m_nextNumber;
};
