/*
 * Builds record trees from XML: each static entry point gets bytes from memory, a file or an HTTP
 * reply, runs one reader over them with parse(), and returns the reader's root record. While the
 * base parser walks the XML it calls validateElement, startOfElement and endOfElement, which share
 * the root, the open item and a per-record table of clash counters. Every failure is logged
 * through report.
 */
#include "ZRDataItemDownloader.h"

#include "AddressText.h"
#include "Console.h"
#include "Executor.h"
#include "HttpClient.h"
#include "ZRLogging.h"

#include <QFile>
#include <QUrl>

namespace {

const QString kItem = QStringLiteral("item");
const QString kContainer = QStringLiteral("container");
const QString kChannel = QStringLiteral("channel");
const QString kText = QStringLiteral("text");
const QString kTag = QStringLiteral("$tag$");
// The highest suffix a clashing name may get. If the name and all its forms up to this one are
// taken, the value is dropped without a log.
constexpr int kLastNumber = 1000;

void report(const QString &message)
{
    Console::warning(lcKit, message);
    ZRLogging::error(message);
}

} // namespace

ZRDataItemDownloader::ZRDataItemDownloader(Processor processor)
    : m_processor(std::move(processor))
{ }

bool ZRDataItemDownloader::parse(const QByteArray &bytes)
{
    // A reader may run again. The earlier root and any half-filled state are dropped first, and
    // the open item and counters are cleared afterwards, so that only data() survives the run.
    m_data.reset();
    m_currentItem.reset();
    m_nextNumber.clear();
    const bool ok = parseWithData(bytes);
    m_currentItem.reset();
    m_nextNumber.clear();
    return ok;
}

void ZRDataItemDownloader::addNumbered(ZRDataItem &item, const QString &name, const QString &value)
{
    // Holding the record's own lock makes the free-name check and the store one step for every
    // thread using the same record.
    std::lock_guard lock(item.lock());
    if (!item.hasProperty(name)) {
        item.addStringProperty(name, value);
        return;
    }
    // Numbering resumes where the last clash of this name left off, so a
    // reply repeating one name many times costs no more than the others.
    int &next = m_nextNumber[&item][name];
    // next is a reference into the table, so the loop moves the stored counter. Example: "code"
    // taken, the first clash stores code2 and leaves 3, the second stores code3 and leaves 4. Once
    // 1000 is passed the counter stays at 1001, so later clashes skip the loop.
    for (next = std::max(next, 2); next <= kLastNumber; ++next) {
        const QString numbered = name + QString::number(next);
        if (!item.hasProperty(numbered)) {
            item.addStringProperty(numbered, value);
            ++next;
            return;
        }
    }
}

QString ZRDataItemDownloader::validateElement(const QString &name)
{
    return m_processor ? m_processor(name) : name;
}

void ZRDataItemDownloader::startOfElement(
    const QString &name, const Attributes &attributes, const QString &originalTag)
{
    // Only the first container or channel becomes the root. Any later one is handled as an
    // ordinary element.
    if (!m_data && (name == kContainer || name == kChannel))
        m_data = ZRDataItem::create();
    if (name == kItem) {
        const ZRDataItem::Ptr item = ZRDataItem::create();
        // An item hangs below the open item, else below the root. With neither, it still becomes
        // current but nothing reaches it.
        if (const ZRDataItem::Ptr &parent = m_currentItem ? m_currentItem : m_data)
            parent->addChild(item);
        if (!originalTag.isNull())
            item->addStringProperty(kTag, originalTag);
        m_currentItem = item;
    }
    // Attributes are stored only while an item is open, and always on that item. Attributes of an
    // element nested inside an item land on the item, and those of the root element are not kept.
    if (!m_currentItem)
        return;
    for (const auto &[attribute, value] : attributes)
        addNumbered(*m_currentItem, attribute, value);
}

void ZRDataItemDownloader::endOfElement(const QString &name)
{
    if (name == kItem) {
        if (m_currentItem) {
            // Set plainly, so this replaces any earlier "text" property instead of being numbered.
            m_currentItem->addStringProperty(kText, trimmedString());
            // An ended item gets nothing more (and its address may be reused).
            m_nextNumber.remove(m_currentItem.get());
            // Moving to the record's parent closes the item. An item that hung nowhere has no
            // parent, so afterwards no item is open.
            m_currentItem = m_currentItem->parent();
        }
        return;
    }
    // Every other element's end, including the root element's own, stores its text as a numbered
    // property of the open item or the root.
    if (const ZRDataItem::Ptr &target = m_currentItem ? m_currentItem : m_data)
        addNumbered(*target, name, trimmedString());
}

ZRDataItem::Ptr ZRDataItemDownloader::parse(const QByteArray &bytes, const Processor &processor)
{
    ZRDataItemDownloader reader(processor);
    if (!reader.parse(bytes)) {
        Console::warning(
            lcKit, QStringLiteral("ERROR: %1").arg(QStringLiteral("Data was not parsed properly")));
        ZRLogging::error(QStringLiteral("Data was not parsed properly"));
        return nullptr;
    }
    return reader.data();
}

ZRDataItem::Ptr ZRDataItemDownloader::parseWithContent(const QString &text, const Processor &processor)
{
    return parse(text.toUtf8(), processor);
}

ZRDataItem::Ptr ZRDataItemDownloader::load(const QString &path, const Processor &processor)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("Data was not loaded: %1").arg(path));
        return nullptr;
    }
    ZRDataItemDownloader reader(processor);
    if (!reader.parse(file.readAll())) {
        report(QStringLiteral("Data was not parsed properly: %1").arg(path));
        return nullptr;
    }
    return reader.data();
}

ZRDataItem::Ptr ZRDataItemDownloader::downloadWithReason(const QString &address, const Processor &processor,
    int timeoutSeconds, qint64 maxBodyBytes, QString *reason, const StopToken &stop)
{
    HttpRequest request;
    request.url = QUrl::fromEncoded(address.toUtf8());
    request.timeoutSeconds = timeoutSeconds;
    request.maxBodyBytes = maxBodyBytes;
    request.stop = stop;
    const HttpResponse response = HttpClient::request(request);
    // A refused or failed answer is no data, whatever its body says.
    if (!response.isSuccess() || response.body.isEmpty()) {
        QString description = response.error;
        long code = response.status;
        if (description.isEmpty())
            description = response.isSuccess() ? QStringLiteral("The reply was empty")
                                               : QStringLiteral("HTTP status %1").arg(response.status);
        report(QStringLiteral("Data was not downloaded: %1")
                   .arg(AddressText::withoutSecrets(QUrl::fromEncoded(address.toUtf8()))));
        report(QStringLiteral("Reason: %1 (%2)").arg(description).arg(code));
        // Only a failed download fills the reason. A parse failure leaves it untouched, which is
        // why the completion then sees an empty reason.
        if (reason)
            *reason = description;
        return nullptr;
    }
    ZRDataItemDownloader reader(processor);
    if (!reader.parse(response.body)) {
        report(QStringLiteral("Data was not parsed properly: %1")
                   .arg(AddressText::withoutSecrets(QUrl::fromEncoded(address.toUtf8()))));
        return nullptr;
    }
    return reader.data();
}

ZRDataItem::Ptr ZRDataItemDownloader::download(
    const QString &address, const Processor &processor, int timeoutSeconds, qint64 maxBodyBytes)
{
    return downloadWithReason(address, processor, timeoutSeconds, maxBodyBytes, nullptr);
}

ZRDataItem::Ptr ZRDataItemDownloader::download(const QString &address, const Processor &processor,
    int timeoutSeconds, qint64 maxBodyBytes, const StopToken &stop)
{
    return downloadWithReason(address, processor, timeoutSeconds, maxBodyBytes, nullptr, stop);
}

void ZRDataItemDownloader::download(const QString &address, const Processor &processor, Completion completion,
    int timeoutSeconds, const StopToken &owner)
{
    // The task holds copies of its arguments and uses the stop token the executor hands it. A body
    // limit of 0 means the client's default.
    auto work = [address, processor, completion, timeoutSeconds](const StopToken &stop) {
        QString reason;
        const ZRDataItem::Ptr root = downloadWithReason(address, processor, timeoutSeconds, 0, &reason, stop);
        if (completion)
            completion(root, reason);
    };
    if (!Executor::shared().run(std::move(work), owner) && completion)
        completion(nullptr, QStringLiteral("stopped"));
}
