#pragma once

#include "ParseClient.h"
#include "ParseError.h"
#include "TaskGroup.h"
#include "ZRDataItem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <functional>

// Reads help texts and the club and course directory from the backend into
// record trees shaped like the directory's files, and imports the packaged
// help texts into the backend.
//
// Directory readers use the live account; help-text updates read the second
// account through its own client, so requests of the rest of the app keep
// reaching the live account meanwhile. The import writes the content classes
// only with the second account's administrative key (a setting): an ordinary
// session cannot create or change them.
//
// Every query pages through all results by key (ListPages): a list that
// changes between pages neither repeats nor skips an entry, and an object
// listed twice is taken once. A failed find, or one whose pages could not be
// followed to the end, gives an empty list and its error (it is not whole);
// the background readers also hand on the error.
//
// Threads: the waiting operations block on the network: worker threads only.
// The others start work on the application's executor and call back on the
// main thread; destroying the readers stops that work and waits for it.
class ContentReaders
{
public:
    using ListBlock = std::function<void(ZRDataItem::Ptr list, const ParseError &error)>;
    using ObjectsBlock = std::function<void(const QJsonArray &objects, const ParseError &error)>;
    using DoneBlock = std::function<void(bool success)>;

    // The FAQ categories of the update, in order.
    static const QStringList &faqCategories();

    // Over the live client (directory), the second account's client (help
    // texts) and a client configured with the administrative key (import).
    ContentReaders(ParseClient &directory, ParseClient &helpTexts, ParseClient &administration);

    // --- help texts
    static QString getLang(int number);
    static ZRDataItem::Ptr getFAQDataForCategory(const QString &category);
    static ZRDataItem::Ptr getSuppoerEmailDataForLanguage(const QString &code);
    // Imports the fifty packaged FAQ files; false when any object was not
    // saved (or no administrative key is set).
    bool insertFAQDataWith();
    bool insertFAQDetailsFor(int category, int language);
    bool insertSupportDataWith();
    // Brings the local help files up to date from the second account.
    // The completion tells whether every find succeeded.
    void updateFAQDataWithBlock(DoneBlock completion);
    void updateSupportDataWithBlock(DoneBlock completion);
    // The waiting forms of the updates.
    bool updateFAQData();
    bool updateSupportData();

    static void addOrUpdateFAQItem(const ZRDataItem::Ptr &record, const QJsonObject &object);
    static void addOrUpdateSupportItem(const ZRDataItem::Ptr &record, const QJsonObject &object);
    // Backend objects into a local list: a record with the same id and the
    // same update time is left alone, another with the same id is filled
    // again in place, an unknown object is appended; local-only records stay.
    using Fill = void (*)(const ZRDataItem::Ptr &, const QJsonObject &);
    static void merge(const ZRDataItem::Ptr &list, const QJsonArray &objects, Fill fill);

    // --- directory
    ZRDataItem::Ptr getClubDataListFor(const QString &name);
    void getClubDataListFor(const QString &name, ListBlock block);
    ZRDataItem::Ptr getClubDataListWithIn(double latitude, double longitude);
    ZRDataItem::Ptr getClubDataforClubId(const QString &clubId);
    static ZRDataItem::Ptr parseClubDataList(const QJsonArray &clubs);

    int getTotalNumberOfHoles(const QString &clubId);
    void getTotalNumberOfHoles(const QString &clubId, ObjectsBlock block);
    void getCourseDataProperties(const QString &courseId, ListBlock block);
    void getHoleDetailsForActiveCourse(const QString &teeId, ListBlock block);

    ZRDataItem::Ptr getCoursesForClub(const QString &clubId);
    static ZRDataItem::Ptr parseCourseData(const QJsonArray &courses);
    ZRDataItem::Ptr getGPSInfoForCourse(const ZRDataItem::Ptr &course);
    static ZRDataItem::Ptr parseGPSData(const QJsonArray &points, const ZRDataItem::Ptr &course);
    ZRDataItem::Ptr getSorecardInfoForCourse(const ZRDataItem::Ptr &course);

    // The text form of a backend value ("" when missing or null).
    static QString textOf(const QJsonValue &value);

    struct Found
    {
        QJsonArray objects;
        ParseError error;
        // Every page was read: only then does a missing entry say it is gone.
        bool whole() const { return !error.isError(); }
    };
    // All objects of a class that match, page by page by key; with `order`
    // ("field" or "-field") put in that order once all are read.
    static Found findAll(ParseClient &client, const QString &className, const QJsonObject &where,
        const QString &include = QString(), const QString &order = QString());

private:
    bool configureAdministration();
    QJsonArray holesOfClub(const QString &clubId, ParseError *error);
    ZRDataItem::Ptr teeList(const QString &courseId, ParseError *error);
    ZRDataItem::Ptr holeList(const QString &teeId, ParseError *error);
    bool updateFAQCategory(const QString &category);
    template <typename Work, typename Done> void inBackground(Work work, Done done);

    ParseClient &m_directory;
    ParseClient &m_helpTexts;
    ParseClient &m_administration;
    // Last: it goes first, waiting for the tasks that use the rest.
    TaskGroup m_work;
};
