/*
 * Reads help texts (FAQ entries and support e-mail texts) and the golf club directory from the
 * backend, and turns the answers into ZRDataItem records that the app stores or shows. Every list
 * query goes through findAll, which pages with ListPages until the list is read whole and returns
 * either every object or an error with none. The help-text updates merge the fetched objects into
 * lists saved in the "data" folder, matched by object id. The imports post bundled XML entries to
 * the content account under an administrative key. The background forms run the waiting forms on
 * m_work and answer on the main queue.
 */
#include "ContentReaders.h"

#include "Bundle.h"
#include "ListPages.h"
#include "MainQueue.h"
#include "NumberText.h"
#include "ZRDataItemDownloader.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThread>

#include <tuple>

namespace {

// The category shows warnings and worse by default, so debug lines such as a stopped query stay
// hidden unless the category is switched on.
Q_LOGGING_CATEGORY(lcContent, "pinlore.account.content", QtWarningMsg)

// The backend's largest page (and its default): a page of 1,000 objects kept
// its one thread busy long enough to hold up every other user's request.
constexpr int kPageSize = 100;
// Folder from which every stored help-text list is loaded and into which it is saved.
const QString kData = QStringLiteral("data");
// File name of the support-text list; the FAQ texts use one file per category instead.
const QString kSupportFile = QStringLiteral("SupportFile");

// A reference to one object in the backend's pointer form; used as the value of a where condition,
// it matches the objects that link to that object.
QJsonObject pointer(const QString &className, const QString &objectId)
{
    return { { QStringLiteral("__type"), QStringLiteral("Pointer") }, { QStringLiteral("className"), className },
        { QStringLiteral("objectId"), objectId } };
}

// Matches objects whose pointer field points at any object of `className` that satisfies `where`;
// nesting these lets one request go from a club down to its holes.
QJsonObject inQuery(const QString &className, const QJsonObject &where)
{
    return { { QStringLiteral("$inQuery"),
        QJsonObject { { QStringLiteral("where"), where }, { QStringLiteral("className"), className } } } };
}

// Dates come either as plain strings or as date objects with the text under "iso", and both are
// read as ISO 8601 with milliseconds. Text in any other form gives an invalid QDateTime, which
// merge then sees as a changed date.
QDateTime parseDate(const QJsonValue &value)
{
    QString text = value.toString();
    // For an object, toString gave empty text, so the "iso" field replaces it.
    if (value.isObject())
        text = value.toObject().value(QStringLiteral("iso")).toString();
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// A point as the backend stores it: a geographic point, or an object with
// "latitude" and "longitude" (a class may hold only one geographic point).
void addPoint(const ZRDataItem::Ptr &record, const QString &latKey, const QString &lngKey, const QJsonValue &value)
{
    const QJsonObject point = value.toObject();
    record->addStringProperty(latKey, NumberText::fixed(point.value(QStringLiteral("latitude")).toDouble(0), 6));
    record->addStringProperty(lngKey, NumberText::fixed(point.value(QStringLiteral("longitude")).toDouble(0), 6));
}

// A pattern that matches the text literally, as the backend's "contains".
QJsonObject contains(const QString &text, bool ignoreCase)
{
    // \Q…\E quotes the whole text, so regex characters match themselves. An "\E" inside the text
    // would end the quote early, so each one becomes "\E\\E\Q": close the quote, match a literal
    // backslash and E, then reopen. Example: a\Eb becomes \Qa\E\\E\Qb\E.
    QJsonObject condition { { QStringLiteral("$regex"),
        QStringLiteral("\\Q") + QString(text).replace(QStringLiteral("\\E"), QStringLiteral("\\E\\\\E\\Q"))
            + QStringLiteral("\\E") } };
    // The "i" option makes the match ignore case; the club-name search asks for it, and the FAQ
    // category match does not.
    if (ignoreCase)
        condition.insert(QStringLiteral("$options"), QStringLiteral("i"));
    return condition;
}

// Object id of a pointer or included object; empty for any other value.
QString idOf(const QJsonValue &value)
{
    return value.toObject().value(QStringLiteral("objectId")).toString();
}

// Every listed key is written even when the object lacks it (textOf then gives empty text), so
// each record carries the same set of properties.
void copyTexts(const ZRDataItem::Ptr &record, const QJsonObject &object, const QStringList &keys)
{
    for (const QString &key : keys)
        record->addStringProperty(key, ContentReaders::textOf(object.value(key)));
}

// The same category always maps to the same name, so the load and save of "FAQFile_<name>" meet.
// Example: "Score card!" would give "Scorecard".
QString safeName(const QString &category)
{
    // A category becomes part of a file name: letters and digits only.
    QString name;
    for (const QChar c : category)
        if (c.isLetterOrNumber())
            name += c;
    return name;
}

} // namespace

// The categories that updateFAQData fetches, one stored file each, in this order.
const QStringList &ContentReaders::faqCategories()
{
    static const QStringList names { QStringLiteral("General"), QStringLiteral("GPS"), QStringLiteral("Scorecard"),
        QStringLiteral("Rules"), QStringLiteral("Tipps") };
    return names;
}

// The readers hold references to the three clients: directory for clubs and courses, helpTexts for
// FAQ and support reads, and administration for imports. All three must outlive the readers.
ContentReaders::ContentReaders(ParseClient &directory, ParseClient &helpTexts, ParseClient &administration)
    : m_directory(directory)
    , m_helpTexts(helpTexts)
    , m_administration(administration)
{ }

// Turns a JSON scalar into the text that records store. A whole number prints without a fraction
// (18.0 gives "18"), other numbers go through NumberText::shortest, booleans give "1" or "0", and
// null, missing values, arrays and objects give empty text.
QString ContentReaders::textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Casting to qint64 and back keeps the value only for a whole number, which is what picks
        // the integer form.
        if (number == double(qint64(number)))
            return NumberText::fromInt(qint64(number));
        return NumberText::shortest(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QStringLiteral("");
    }
}

// Reads every object that matches `where`, kPageSize at a time. ListPages supplies each page's
// condition (nextWhere) and its own request order, and judges from each page whether more follow.
// The result is all or nothing: any failure returns no objects and the error, so a caller never
// takes part of a list for the whole of it. `include` asks the backend to embed linked objects,
// and `order` sorts the collected objects once all are in.
ContentReaders::Found ContentReaders::findAll(ParseClient &client, const QString &className,
    const QJsonObject &where, const QString &include, const QString &order)
{
    Found found;
    ListPages pages(where);
    for (;;) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("where"),
            QString::fromUtf8(QJsonDocument(pages.nextWhere()).toJson(QJsonDocument::Compact)));
        query.addQueryItem(QStringLiteral("limit"), QString::number(kPageSize));
        query.addQueryItem(QStringLiteral("order"), ListPages::kOrder);
        if (!include.isEmpty())
            query.addQueryItem(QStringLiteral("include"), include);
        const ParseReply reply = client.request(QStringLiteral("GET"), QStringLiteral("classes/") + className, query);
        // A failed request ends the read at once with its error; the pages already taken are
        // dropped.
        if (!reply.ok()) {
            // A read stopped because its owner or the app went is no fault.
            if (Executor::currentStop().stopRequested())
                qCDebug(lcContent).noquote() << "Backend query of" << className << "stopped";
            else
                qCWarning(lcContent).noquote() << "Backend query of" << className << "failed:" << reply.error.message;
            return { {}, reply.error };
        }
        const QJsonValue results = reply.object.value(QStringLiteral("results"));
        if (!results.isArray()) {
            // An answer without its list says nothing about what exists.
            qCWarning(lcContent).noquote() << "Backend query of" << className << "gave no list";
            return { {},
                { ParseError::kConnectionFailed, QStringLiteral("The server's answer holds no list") } };
        }
        const QJsonArray page = results.toArray();
        // take() judges the page against the page size it was asked for: Broken ends the read with
        // ListPages' problem text, Done hands over every object collected, and anything else
        // requests the next page.
        const ListPages::Step step = pages.take(page, kPageSize);
        if (step == ListPages::Step::Broken) {
            qCWarning(lcContent).noquote() << "Backend query of" << className << "could not be read whole";
            return { {}, { ParseError::kConnectionFailed,
                             QStringLiteral("The server's list could not be read whole: ") + pages.problem() } };
        }
        if (step == ListPages::Step::Done) {
            found.objects = pages.objects();
            // Sorting happens only after the last page, because the requests themselves use
            // ListPages::kOrder to page through the list.
            if (!order.isEmpty())
                ListPages::sortBy(found.objects, order);
            return found;
        }
    }
}

template <typename Work, typename Done> void ContentReaders::inBackground(Work work, Done done)
{
    // The readers wait for their tasks when they go, so `work` may use
    // them. Every caller hears back once, a stopped read with its error.
    m_work.run([work, done](const StopToken &) {
        // `work` returns a tuple; std::apply spreads it into done's arguments, so a tuple of
        // (list, error) calls done(list, error).
        auto result = work();
        // The result is copied into the main-queue closure, so it outlives the worker task, and
        // `done` runs on the main thread.
        MainQueue::async([done, result] { std::apply(done, result); });
    });
}

// --- help texts

bool ContentReaders::configureAdministration()
{
    // Imports write to the content account and need the administrative key from the app's
    // configuration. Without the key nothing is sent and the import reports failure. The client is
    // configured again on each call.
    const QString key = AppConfig::shared().value(ParseSettings::kContentAdministrativeKey);
    if (key.isEmpty()) {
        qCWarning(lcContent) << "Help-text import refused: no administrative key is set";
        return false;
    }
    m_administration.configure(ParseConfiguration::contentAccount());
    m_administration.setAdministrativeKey(key);
    return true;
}

// Maps 1 to 10 onto a language code, for example 3 to "de"; any number outside that range gives
// empty text. The imports use the same numbers in their bundled file names.
QString ContentReaders::getLang(int number)
{
    static const char *codes[] = { "en", "da", "de", "es", "fr", "it", "nl", "no", "sv", "fi" };
    if (number < 1 || number > 10)
        return QStringLiteral("");
    return QString::fromLatin1(codes[number - 1]);
}

// The list that updateFAQCategory saved for this category; it may be null when none has been
// stored yet.
ZRDataItem::Ptr ContentReaders::getFAQDataForCategory(const QString &category)
{
    return ZRDataItem::load(QStringLiteral("FAQFile_") + safeName(category), kData);
}

// The first stored support record whose "language" equals `code`, or a null pointer when the file
// or a matching record is missing.
ZRDataItem::Ptr ContentReaders::getSuppoerEmailDataForLanguage(const QString &code)
{
    const ZRDataItem::Ptr list = ZRDataItem::load(kSupportFile, kData);
    if (!list)
        return {};
    for (const ZRDataItem::Ptr &record : list->children())
        if (record->stringProperty(QStringLiteral("language")) == code)
            return record;
    return {};
}

// Imports all 5 × 10 category and language files. Each pair is tried even after a failure, and the
// result is false if any entry failed.
bool ContentReaders::insertFAQDataWith()
{
    bool allSaved = true;
    for (int category = 1; category <= 5; ++category)
        for (int language = 1; language <= 10; ++language)
            allSaved = insertFAQDetailsFor(category, language) && allSaved;
    return allSaved;
}

// A missing bundled file counts as success, since there is nothing to import. Each failed post is
// logged and makes the result false, but the remaining entries are still sent.
bool ContentReaders::insertFAQDetailsFor(int category, int language)
{
    if (!configureAdministration())
        return false;
    // Example: category 2 and language 3 give the resource "4_2_3_faq.xml".
    const QString path = Bundle::pathForResource(QStringLiteral("4_%1_%2_faq").arg(category).arg(language), QStringLiteral("xml"));
    const ZRDataItem::Ptr root = path.isEmpty() ? nullptr : ZRDataItemDownloader::load(path, {});
    if (!root)
        return true;
    const QString code = getLang(language);
    bool allSaved = true;
    for (const ZRDataItem::Ptr &item : root->children()) {
        // One FAQ_Data object per entry. The answer-type flags are fixed to plain text, and
        // "order" is stored as a number parsed from the entry's text.
        const QJsonObject object {
            { QStringLiteral("answer_text"), item->stringProperty(QStringLiteral("zc:Answer_Text")) },
            { QStringLiteral("answertype_email_golfcoursedata"), false },
            { QStringLiteral("answertype_email_udid"), false },
            { QStringLiteral("answertype_text"), true },
            { QStringLiteral("category"), item->stringProperty(QStringLiteral("title")) },
            { QStringLiteral("order"), NumberText::intValue(item->stringProperty(QStringLiteral("zc:Order_field"))) },
            { QStringLiteral("question_short_title"), item->stringProperty(QStringLiteral("zc:Question_Title")) },
            { QStringLiteral("question_long_title"), item->stringProperty(QStringLiteral("zc:Question_long")) },
            { QStringLiteral("language"), code },
        };
        const ParseReply reply = m_administration.request(
            QStringLiteral("POST"), QStringLiteral("classes/FAQ_Data"), {}, object, false);
        if (!reply.ok()) {
            qCWarning(lcContent).noquote() << "Saving an imported FAQ entry failed:" << reply.error.message;
            allSaved = false;
        }
    }
    return allSaved;
}

// One bundled file per language, Email_FAQ_1 to Email_FAQ_10. A missing or empty file is skipped
// without counting as a failure.
bool ContentReaders::insertSupportDataWith()
{
    if (!configureAdministration())
        return false;
    bool allSaved = true;
    for (int n = 1; n <= 10; ++n) {
        const QString path = Bundle::pathForResource(QStringLiteral("Email_FAQ_%1").arg(n), QStringLiteral("xml"));
        const ZRDataItem::Ptr root = path.isEmpty() ? nullptr : ZRDataItemDownloader::load(path, {});
        if (!root || root->numberOfChilds() == 0)
            continue;
        // Only the first entry of a file is imported; any further children are ignored.
        const ZRDataItem::Ptr item = root->children().front();
        const auto value = [&](const char *key) { return item->stringProperty(QLatin1String(key)); };
        const QJsonObject object {
            { QStringLiteral("email_support_golfcourse_data"), value("zc:Email_Suppport_Golfcourse_Data") },
            { QStringLiteral("email_support_missing_golfcourse_data"), value("zc:Email_Support_Missing_Golfcourse_Data") },
            { QStringLiteral("email_support_udid"), value("zc:Email_Support_UDID1") },
            { QStringLiteral("subject_missing_golfcourse"), value("zc:Subject_Missing_Golfcourse") },
            { QStringLiteral("subject_outdated_golfcourse_data"), value("zc:Subject_Outdated_Golfcourse_Data") },
            { QStringLiteral("subject_support_request"), value("zc:Subject_Support_Request") },
            { QStringLiteral("language"), getLang(n) },
        };
        const ParseReply reply = m_administration.request(
            QStringLiteral("POST"), QStringLiteral("classes/Support_Data"), {}, object, false);
        if (!reply.ok()) {
            qCWarning(lcContent).noquote() << "Saving an imported support text failed:" << reply.error.message;
            allSaved = false;
        }
    }
    return allSaved;
}

// Overwrites the record's fields from the backend object. The stored UpdateDate is what merge
// later compares. The related_question array becomes comma-joined text (["a","b"] gives "a,b"),
// and a missing flag becomes false.
void ContentReaders::addOrUpdateFAQItem(const ZRDataItem::Ptr &record, const QJsonObject &object)
{
    record->addStringProperty(QStringLiteral("ObjectId"), object.value(QStringLiteral("objectId")).toString());
    record->addDateProperty(QStringLiteral("UpdateDate"), parseDate(object.value(QStringLiteral("updatedAt"))));
    copyTexts(record, object,
        { QStringLiteral("question_short_title"), QStringLiteral("question_long_title"), QStringLiteral("answer_text"),
            QStringLiteral("language"), QStringLiteral("category") });
    record->addIntegerProperty(QStringLiteral("order"), object.value(QStringLiteral("order")).toInt());
    QStringList related;
    for (const QJsonValue &question : object.value(QStringLiteral("related_question")).toArray())
        related << textOf(question);
    record->addStringProperty(QStringLiteral("related_question"), related.join(QLatin1Char(',')));
    for (const char *key : { "answertype_text", "answertype_email_udid", "answertype_email_golfcoursedata" })
        record->addBooleanProperty(QLatin1String(key), object.value(QLatin1String(key)).toBool());
}

// Same as the FAQ form, for the support-text fields; they are all kept as text.
void ContentReaders::addOrUpdateSupportItem(const ZRDataItem::Ptr &record, const QJsonObject &object)
{
    record->addStringProperty(QStringLiteral("ObjectId"), object.value(QStringLiteral("objectId")).toString());
    record->addDateProperty(QStringLiteral("UpdateDate"), parseDate(object.value(QStringLiteral("updatedAt"))));
    copyTexts(record, object,
        { QStringLiteral("email_support_golfcourse_data"), QStringLiteral("email_support_missing_golfcourse_data"),
            QStringLiteral("email_support_udid"), QStringLiteral("subject_missing_golfcourse"),
            QStringLiteral("subject_outdated_golfcourse_data"), QStringLiteral("subject_support_request"),
            QStringLiteral("language") });
}

// For each fetched object, looks for the record with the same ObjectId by a linear scan. An object
// with no record is added; an existing record is refreshed only when its stored UpdateDate differs
// from updatedAt. Records missing from the answer stay. When an id appears twice in one answer,
// the first adds a record and the second finds it.
void ContentReaders::merge(const ZRDataItem::Ptr &list, const QJsonArray &objects, Fill fill)
{
    for (const QJsonValue &value : objects) {
        const QJsonObject object = value.toObject();
        const QString id = object.value(QStringLiteral("objectId")).toString();
        ZRDataItem::Ptr found;
        for (const ZRDataItem::Ptr &record : list->children()) {
            if (record->stringProperty(QStringLiteral("ObjectId")) == id) {
                found = record;
                break;
            }
        }
        if (!found) {
            auto record = ZRDataItem::create();
            fill(record, object);
            list->addChild(record);
        } else if (found->dateProperty(QStringLiteral("UpdateDate")) != parseDate(object.value(QStringLiteral("updatedAt")))) {
            fill(found, object);
        }
    }
}

// Returns true when the read succeeded, even with no objects. A failed or empty read changes
// nothing, yet an existing list is still saved again.
bool ContentReaders::updateFAQCategory(const QString &category)
{
    const QString name = QStringLiteral("FAQFile_") + safeName(category);
    ZRDataItem::Ptr list = ZRDataItem::load(name, kData);
    m_helpTexts.configure(ParseConfiguration::contentAccount());
    // "contains": the category text matched literally.
    const QJsonObject where { { QStringLiteral("category"), contains(category, false) } };
    const Found found = findAll(m_helpTexts, QStringLiteral("FAQ_Data"), where);
    // A new list is made only when there is something to put in it, so a category with no texts
    // leaves no file.
    if (!found.objects.isEmpty()) {
        if (!list)
            list = ZRDataItem::create();
        merge(list, found.objects, &ContentReaders::addOrUpdateFAQItem);
    }
    if (list) {
        // The folder is set before saving, including on a list that was loaded, so the save goes
        // where getFAQDataForCategory loads from.
        list->setFolder(kData);
        if (!list->save(name))
            qCWarning(lcContent).noquote() << "Could not save the help texts" << name;
    }
    return !found.error.isError();
}

bool ContentReaders::updateFAQData()
{
    bool allFound = true;
    for (const QString &category : faqCategories())
        allFound = updateFAQCategory(category) && allFound;
    return allFound;
}

// Same pattern as a category update, over all Support_Data objects (an empty condition) and a
// single file.
bool ContentReaders::updateSupportData()
{
    m_helpTexts.configure(ParseConfiguration::contentAccount());
    ZRDataItem::Ptr list = ZRDataItem::load(kSupportFile, kData);
    const Found found = findAll(m_helpTexts, QStringLiteral("Support_Data"), {});
    if (!found.objects.isEmpty()) {
        if (!list)
            list = ZRDataItem::create();
        merge(list, found.objects, &ContentReaders::addOrUpdateSupportItem);
    }
    if (list) {
        list->setFolder(kData);
        if (!list->save(kSupportFile))
            qCWarning(lcContent) << "Could not save the support texts";
    }
    return !found.error.isError();
}

void ContentReaders::updateFAQDataWithBlock(DoneBlock completion)
{
    // Runs on the readers' task group; the completion gets the bool on the main thread.
    inBackground([this] { return std::make_tuple(updateFAQData()); }, std::move(completion));
}

void ContentReaders::updateSupportDataWithBlock(DoneBlock completion)
{
    inBackground([this] { return std::make_tuple(updateSupportData()); }, std::move(completion));
}

// --- directory

ZRDataItem::Ptr ContentReaders::parseClubDataList(const QJsonArray &clubs)
{
    // One record per club. The object id goes into both "id" and "ObjectId", the thumbnail takes
    // the file object's url, and the location point is split into "lat" and "lng".
    auto root = ZRDataItem::create();
    for (const QJsonValue &value : clubs) {
        const QJsonObject club = value.toObject();
        auto record = ZRDataItem::create();
        const QString id = club.value(QStringLiteral("objectId")).toString();
        record->addStringProperty(QStringLiteral("id"), id);
        record->addStringProperty(QStringLiteral("ObjectId"), id);
        copyTexts(record, club,
            { QStringLiteral("full_official_name"), QStringLiteral("sortname"), QStringLiteral("address_1"),
                QStringLiteral("address_2"), QStringLiteral("address_3"), QStringLiteral("zip_code"),
                QStringLiteral("city_town"), QStringLiteral("country"), QStringLiteral("state_province"),
                QStringLiteral("phone"), QStringLiteral("fax"), QStringLiteral("email"), QStringLiteral("website") });
        record->addStringProperty(QStringLiteral("thumbnail"),
            textOf(club.value(QStringLiteral("thumbnail")).toObject().value(QStringLiteral("url"))));
        addPoint(record, QStringLiteral("lat"), QStringLiteral("lng"), club.value(QStringLiteral("club_location")));
        root->addChild(record);
    }
    return root;
}

// The waiting form cannot tell a failed read from no match: both give an empty list, since findAll
// returns no objects on error.
ZRDataItem::Ptr ContentReaders::getClubDataListFor(const QString &name)
{
    // Case-insensitive "contains", the text taken literally.
    const QJsonObject where { { QStringLiteral("full_official_name"), contains(name, true) } };
    return parseClubDataList(findAll(m_directory, QStringLiteral("golf_clubs"), where).objects);
}

// The background form hands over (list, error), so the caller can tell a failure from an empty
// result.
void ContentReaders::getClubDataListFor(const QString &name, ListBlock block)
{
    inBackground(
        [this, name] {
            const QJsonObject where { { QStringLiteral("full_official_name"), contains(name, true) } };
            const Found found = findAll(m_directory, QStringLiteral("golf_clubs"), where);
            return std::make_tuple(parseClubDataList(found.objects), found.error);
        },
        std::move(block));
}

ZRDataItem::Ptr ContentReaders::getClubDataListWithIn(double latitude, double longitude)
{
    const QJsonObject where { { QStringLiteral("location"),
        QJsonObject { { QStringLiteral("$nearSphere"),
            QJsonObject { { QStringLiteral("__type"), QStringLiteral("GeoPoint") },
                { QStringLiteral("latitude"), latitude }, { QStringLiteral("longitude"), longitude } } } } } };
    // The proximity query orders by distance itself, and asks for no number
    // of clubs: the backend's default page, the nearest 100.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("where"), QString::fromUtf8(QJsonDocument(where).toJson(QJsonDocument::Compact)));
    const ParseReply reply = m_directory.request(QStringLiteral("GET"), QStringLiteral("classes/golf_clubs"), query);
    // A failure is only logged; the list is built from whatever "results" the reply holds, and
    // toArray gives an empty list when there are none.
    if (!reply.ok())
        qCWarning(lcContent).noquote() << "Backend query of clubs nearby failed:" << reply.error.message;
    return parseClubDataList(reply.object.value(QStringLiteral("results")).toArray());
}

ZRDataItem::Ptr ContentReaders::getClubDataforClubId(const QString &clubId)
{
    const QJsonObject where { { QStringLiteral("objectId"), clubId } };
    // Matched on objectId, so the list holds at most one club, and is empty on failure.
    return parseClubDataList(findAll(m_directory, QStringLiteral("golf_clubs"), where).objects);
}

QJsonArray ContentReaders::holesOfClub(const QString &clubId, ParseError *error)
{
    // Three levels in one query: the holes whose tee is among the active tees (active = 1) of any
    // course of the club.
    const QJsonObject courses { { QStringLiteral("golf_clubs_id"), pointer(QStringLiteral("golf_clubs"), clubId) } };
    const QJsonObject tees { { QStringLiteral("golf_courses_id"), inQuery(QStringLiteral("golf_courses"), courses) },
        { QStringLiteral("active"), 1 } };
    const QJsonObject holes { { QStringLiteral("golf_courses_data_id"), inQuery(QStringLiteral("golf_courses_data"), tees) } };
    const Found found = findAll(m_directory, QStringLiteral("golf_courses_holes"), holes);
    // `error` is optional here; the background form passes one to report the failure.
    if (error)
        *error = found.error;
    return found.objects;
}

// Counts the holes over every active tee of every course of the club, and gives 0 on failure.
// Example: two courses, each with one active 18-hole tee, give 36.
int ContentReaders::getTotalNumberOfHoles(const QString &clubId)
{
    return int(holesOfClub(clubId, nullptr).size());
}

void ContentReaders::getTotalNumberOfHoles(const QString &clubId, ObjectsBlock block)
{
    inBackground(
        [this, clubId] {
            ParseError error;
            const QJsonArray holes = holesOfClub(clubId, &error);
            return std::make_tuple(holes, error);
        },
        std::move(block));
}

// Active tees of a course, with the course object embedded; `error` must point to a ParseError.
// Each linked field is stored as a map when the answer holds an object, which a pointer that was
// not embedded still is (type, class and id); an absent field becomes empty text.
ZRDataItem::Ptr ContentReaders::teeList(const QString &courseId, ParseError *error)
{
    const QJsonObject where { { QStringLiteral("golf_courses_id"), pointer(QStringLiteral("golf_courses"), courseId) },
        { QStringLiteral("active"), 1 } };
    const Found found = findAll(m_directory, QStringLiteral("golf_courses_data"), where, QStringLiteral("golf_courses_id"));
    *error = found.error;
    auto list = ZRDataItem::create();
    for (const QJsonValue &value : found.objects) {
        const QJsonObject tee = value.toObject();
        auto record = ZRDataItem::create();
        record->addStringProperty(QStringLiteral("objectId"), tee.value(QStringLiteral("objectId")).toString());
        for (const char *key : { "golf_courses_id", "golf_courses_properties_id" }) {
            const QJsonValue linked = tee.value(QLatin1String(key));
            if (linked.isObject())
                record->addObjectProperty(QLatin1String(key), linked.toObject().toVariantMap());
            else
                record->addStringProperty(QLatin1String(key), QStringLiteral(""));
        }
        list->addChild(record);
    }
    return list;
}

void ContentReaders::getCourseDataProperties(const QString &courseId, ListBlock block)
{
    inBackground(
        [this, courseId] {
            ParseError error;
            ZRDataItem::Ptr list = teeList(courseId, &error);
            return std::make_tuple(list, error);
        },
        std::move(block));
}

ZRDataItem::Ptr ContentReaders::holeList(const QString &teeId, ParseError *error)
{
    // The holes of one tee, with the tee embedded; `error` must point to a ParseError. Each record
    // keeps the hole's id, the tee as a map (or empty text) and the hole number as text.
    const QJsonObject where { { QStringLiteral("golf_courses_data_id"), pointer(QStringLiteral("golf_courses_data"), teeId) } };
    const Found found
        = findAll(m_directory, QStringLiteral("golf_courses_holes"), where, QStringLiteral("golf_courses_data_id"));
    *error = found.error;
    auto list = ZRDataItem::create();
    for (const QJsonValue &value : found.objects) {
        const QJsonObject hole = value.toObject();
        auto record = ZRDataItem::create();
        record->addStringProperty(QStringLiteral("objectId"), hole.value(QStringLiteral("objectId")).toString());
        const QJsonValue tee = hole.value(QStringLiteral("golf_courses_data_id"));
        if (tee.isObject())
            record->addObjectProperty(QStringLiteral("golf_courses_data_id"), tee.toObject().toVariantMap());
        else
            record->addStringProperty(QStringLiteral("golf_courses_data_id"), QStringLiteral(""));
        record->addStringProperty(QStringLiteral("number"), textOf(hole.value(QStringLiteral("number"))));
        list->addChild(record);
    }
    return list;
}

void ContentReaders::getHoleDetailsForActiveCourse(const QString &teeId, ListBlock block)
{
    inBackground(
        [this, teeId] {
            ParseError error;
            ZRDataItem::Ptr list = holeList(teeId, &error);
            return std::make_tuple(list, error);
        },
        std::move(block));
}

// Expects the club to be embedded in "golf_clubs_id": the record takes the club's id and official
// name from it, next to the course's own fields and flags.
ZRDataItem::Ptr ContentReaders::parseCourseData(const QJsonArray &courses)
{
    auto root = ZRDataItem::create();
    for (const QJsonValue &value : courses) {
        const QJsonObject course = value.toObject();
        const QJsonObject club = course.value(QStringLiteral("golf_clubs_id")).toObject();
        auto record = ZRDataItem::create();
        record->addStringProperty(QStringLiteral("id"), course.value(QStringLiteral("objectId")).toString());
        record->addStringProperty(QStringLiteral("golf_clubs_id"), club.value(QStringLiteral("objectId")).toString());
        record->addStringProperty(QStringLiteral("full_official_name"), textOf(club.value(QStringLiteral("full_official_name"))));
        copyTexts(record, course, { QStringLiteral("name"), QStringLiteral("long_name") });
        record->addBooleanProperty(QStringLiteral("scorecard_active"), course.value(QStringLiteral("scorecard_active")).toBool());
        record->addBooleanProperty(QStringLiteral("gps_active"), course.value(QStringLiteral("gps_active")).toBool());
        record->addStringProperty(QStringLiteral("measured_in"), textOf(course.value(QStringLiteral("measured_in"))));
        root->addChild(record);
    }
    return root;
}

ZRDataItem::Ptr ContentReaders::getCoursesForClub(const QString &clubId)
{
    // The club is embedded so that parseCourseData can read its name without a further request.
    const QJsonObject where { { QStringLiteral("golf_clubs_id"), pointer(QStringLiteral("golf_clubs"), clubId) } };
    return parseCourseData(
        findAll(m_directory, QStringLiteral("golf_courses"), where, QStringLiteral("golf_clubs_id")).objects);
}

namespace {

// The course fields every tee and the GPS record repeat.
void copyCourse(const ZRDataItem::Ptr &record, const ZRDataItem::Ptr &course)
{
    // Reads the fields that parseCourseData stored on the course record, so `course` must be a
    // record of that form.
    for (const char *key : { "golf_clubs_id", "name", "long_name", "measured_in" })
        record->addStringProperty(QLatin1String(key), course->stringProperty(QLatin1String(key)));
    record->addBooleanProperty(QStringLiteral("scorecard_active"), course->booleanProperty(QStringLiteral("scorecard_active")));
    record->addBooleanProperty(QStringLiteral("gps_active"), course->booleanProperty(QStringLiteral("gps_active")));
}

} // namespace

// One record for the course, with one child per GPS hole. Each child turns "gps_<point>" into
// "lat_gps_<point>" and "long_gps_<point>", for example gps_front into lat_gps_front and
// long_gps_front, with 0 where a point is missing.
ZRDataItem::Ptr ContentReaders::parseGPSData(const QJsonArray &points, const ZRDataItem::Ptr &course)
{
    auto record = ZRDataItem::create();
    const QString courseId = course->stringProperty(QStringLiteral("id"));
    record->addStringProperty(QStringLiteral("golf_courses_id"), courseId);
    copyCourse(record, course);
    for (const QJsonValue &value : points) {
        const QJsonObject hole = value.toObject();
        auto child = ZRDataItem::create();
        child->addStringProperty(QStringLiteral("golf_courses_id"), courseId);
        child->addStringProperty(QStringLiteral("golf_courses_holes_gps_id"), hole.value(QStringLiteral("objectId")).toString());
        child->addStringProperty(QStringLiteral("number"), textOf(hole.value(QStringLiteral("number"))));
        for (const char *point : { "front", "center", "back" })
            addPoint(child, QStringLiteral("lat_gps_%1").arg(QLatin1String(point)),
                QStringLiteral("long_gps_%1").arg(QLatin1String(point)),
                hole.value(QStringLiteral("gps_%1").arg(QLatin1String(point))));
        record->addChild(child);
    }
    return record;
}

ZRDataItem::Ptr ContentReaders::getGPSInfoForCourse(const ZRDataItem::Ptr &course)
{
    const QJsonObject where { { QStringLiteral("golf_courses_id"),
        pointer(QStringLiteral("golf_courses"), course->stringProperty(QStringLiteral("id"))) } };
    // A failed read still gives the course record, with no holes under it.
    const Found found = findAll(m_directory, QStringLiteral("golf_courses_holes_gps"), where);
    auto root = ZRDataItem::create();
    // The course record is wrapped in a root with that single child.
    root->addChild(parseGPSData(found.objects, course));
    return root;
}

// One record per active tee, each carrying the course fields, the ratings, the tee's properties
// and its colour, with the tee's holes as children. Each tee costs two further paged reads (colour
// and holes), so the number of requests grows with the number of tees. Any failed read leaves its
// part empty and reports no error.
ZRDataItem::Ptr ContentReaders::getSorecardInfoForCourse(const ZRDataItem::Ptr &course)
{
    auto root = ZRDataItem::create();
    const QString courseId = course->stringProperty(QStringLiteral("id"));
    const QJsonObject where { { QStringLiteral("golf_courses_id"), pointer(QStringLiteral("golf_courses"), courseId) },
        { QStringLiteral("active"), 1 } };
    const Found tees = findAll(m_directory, QStringLiteral("golf_courses_data"), where,
        QStringLiteral("golf_courses_id,golf_courses_properties_id,golf_courses_properties_id.golf_courses_properties_colour_id"));
    for (const QJsonValue &value : tees.objects) {
        const QJsonObject tee = value.toObject();
        const QJsonObject properties = tee.value(QStringLiteral("golf_courses_properties_id")).toObject();
        auto record = ZRDataItem::create();
        record->addStringProperty(QStringLiteral("id"), courseId);
        copyCourse(record, course);
        record->addStringProperty(QStringLiteral("slope_rating"), textOf(tee.value(QStringLiteral("slope_rating"))));
        record->addStringProperty(QStringLiteral("course_rating"), textOf(tee.value(QStringLiteral("course_rating"))));
        record->addStringProperty(QStringLiteral("golf_courses_properties_id"), properties.value(QStringLiteral("objectId")).toString());
        record->addStringProperty(QStringLiteral("property"), textOf(properties.value(QStringLiteral("property"))));

        // The colour comes from the first properties object that shares the
        // tee's colour; without one the tee keeps empty colour fields.
        const QString colourId = idOf(properties.value(QStringLiteral("golf_courses_properties_colour_id")));
        QString colourObjectId;
        QString colour;
        if (!colourId.isEmpty()) {
            const QJsonObject sameColour { { QStringLiteral("golf_courses_properties_colour_id"),
                pointer(QStringLiteral("golf_courses_properties_colours"), colourId) } };
            const Found shared = findAll(m_directory, QStringLiteral("golf_courses_properties"), sameColour,
                QStringLiteral("golf_courses_properties_colour_id"));
            // Only the first object that shares the colour is used; its embedded colour object
            // supplies the id and the text.
            if (!shared.objects.isEmpty()) {
                const QJsonObject colourObject = shared.objects.first()
                                                     .toObject()
                                                     .value(QStringLiteral("golf_courses_properties_colour_id"))
                                                     .toObject();
                colourObjectId = colourObject.value(QStringLiteral("objectId")).toString();
                colour = textOf(colourObject.value(QStringLiteral("colour")));
            }
        }
        record->addStringProperty(QStringLiteral("golf_courses_properties_colour_id"), colourObjectId);
        record->addStringProperty(QStringLiteral("colour"), colour);
        // The HTML notation gets the same text as "colour".
        record->addStringProperty(QStringLiteral("html_colour_notation"), colour);

        const QJsonObject holesWhere { { QStringLiteral("golf_courses_data_id"),
            pointer(QStringLiteral("golf_courses_data"), tee.value(QStringLiteral("objectId")).toString()) } };
        // The holes are sorted by "number" with ListPages::sortBy after all pages are in; the
        // requests page in ListPages' own order.
        const Found holes = findAll(m_directory, QStringLiteral("golf_courses_holes"), holesWhere, QString(), QStringLiteral("number"));
        for (const QJsonValue &holeValue : holes.objects) {
            const QJsonObject hole = holeValue.toObject();
            auto holeRecord = ZRDataItem::create();
            // Each hole child keeps its number, meter, par and hcp as text, for example a par of 4
            // becomes "4".
            copyTexts(holeRecord, hole,
                { QStringLiteral("number"), QStringLiteral("meter"), QStringLiteral("par"), QStringLiteral("hcp") });
            record->addChild(holeRecord);
        }
        root->addChild(record);
    }
    return root;
}
