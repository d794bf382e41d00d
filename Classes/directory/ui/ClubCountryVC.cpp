/*
 * Drives a two-level list screen. With no country set it lists the countries the server returns;
 * with one set it lists that country's regions under an "all regions" row. viewDidLoad sets up the
 * list and title, then load runs the server request on the executor and posts the reply's names
 * back through MainQueue. There the names become rows in collation order and the table is
 * reloaded. Each Row keeps the text shown and the name the server uses, so didSelectRow can push
 * another ClubCountryVC for a country or a ClubListViewController for a region.
 */
#include "ClubCountryVC.h"

#include "ActivityIndicator.h"
#include "ClubListViewController.h"
#include "CountryNames.h"
#include "Executor.h"
#include "Fonts.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "ServerRequest.h"
#include "TableViewCell.h"

#include <QLabel>

namespace {

// Reuse key for both the dequeue and the new-cell fallback in cellForRow, so every cell this list
// recycles has the Default style.
const QString kCellIdentifier = QStringLiteral("CountryCell");

// The "name" of every item of a reply, in its order, without empty ones.
QStringList namesOf(const ZRDataItem::Ptr &root)
{
    QStringList names;
    // A null root, as after a failed request, gives an empty list.
    if (!root)
        return names;
    for (const ZRDataItem::Ptr &item : root->children()) {
        // Names are trimmed before the empty test, so a blank or whitespace-only name is dropped;
        // duplicates are kept.
        const QString name = item->stringProperty(QStringLiteral("name")).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// The service's names as the list shows them, in the app language's order:
// countries by their names in that language (the service names them in
// English), regions as the service names them.
QList<ClubCountryVC::Row> rowsOf(const QStringList &serviceNames, bool countries)
{
    QStringList shown;
    // Each shown name keeps the index of its service name, so one index from the collated order
    // picks a matching pair.
    for (const QString &name : serviceNames)
        shown.append(countries ? CountryNames::fromEnglish(name) : name);
    QList<ClubCountryVC::Row> rows;
    // The indices point into both lists: shown [B, A] with service [x, y], collated as 1 then 0,
    // gives rows (A, y) then (B, x).
    for (const qsizetype i : CountryNames::collatedOrder(shown))
        rows.append({ shown.at(i), serviceNames.at(i) });
    return rows;
}

} // namespace

ClubCountryVC::ClubCountryVC(QObject *parent)
    : DirectoryListVC(parent)
{ }

ClubCountryVC::~ClubCountryVC() = default;

void ClubCountryVC::viewDidLoad()
{
    DirectoryListVC::viewDidLoad();
    // The list key differs by level, but the no-results text is set for both levels.
    setUpList(m_countryName.isEmpty() ? QStringLiteral("ClubCountries") : QStringLiteral("ClubRegions"), 50,
        Localization::text(QStringLiteral("3907-NoParking")));
    setTitle(m_countryName.isEmpty() ? Localization::text(QStringLiteral("3829-ButtonTextCountryRegion"))
                                     : countryTitle());
    load();
}

void ClubCountryVC::load()
{
    // m_loading stays true until answer runs, either from the posted reply or at once when the
    // executor does not take the job.
    m_loading = true;
    spinner()->startAnimating();
    // The country is copied now, so the worker and the reply work for the level the request was
    // made for, even if setCountryName is called later.
    const QString country = m_countryName;
    // Lets answer drop a reply that arrives after the screen was deleted.
    const QPointer<ClubCountryVC> screen(this);
    auto answer = [screen, country](const QStringList &names) {
        if (!screen)
            return;
        screen->m_loading = false;
        screen->spinner()->stopAnimating();
        screen->m_rows = rowsOf(names, country.isEmpty());
        // A country's clubs can be listed without choosing a region.
        if (!country.isEmpty())
            screen->m_rows.prepend(
                { Localization::text(QStringLiteral("CountryRegion-AllRegions")), QString() });
        // The info shows only for an empty country list; an empty region list still has the "all
        // regions" row.
        screen->emptyListInfo()->setVisible(names.isEmpty() && country.isEmpty());
        screen->tableView()->reloadData();
        // Emitted after the reload, so listeners see the rows already in the table.
        Q_EMIT screen->namesLoaded();
    };
    const bool started = Executor::shared().run(
        [country, answer](const StopToken &stop) {
            auto deliver = [stop, answer](ZRDataItem::Ptr root, bool) {
                // Names are taken even after a stop, but nothing is posted once a stop was
                // requested, so a cancelled job never reaches answer.
                const QStringList names = namesOf(root);
                if (!stop.stopRequested())
                    MainQueue::async([answer, names] { answer(names); });
            };
            if (country.isEmpty())
                ServerRequest::sharedInstanceOf().getListOfCountires(deliver, stop);
            else
                ServerRequest::sharedInstanceOf().getListOfRegionForCountry(country, deliver, stop);
        },
        workToken());
    // When the executor refuses the job, answer runs at once with no names: the spinner stops and,
    // for countries, the empty info shows.
    if (!started)
        answer({});
}

// At region level the first entry is the "all regions" text.
QStringList ClubCountryVC::names() const
{
    QStringList shown;
    for (const Row &row : m_rows)
        shown.append(row.shown);
    return shown;
}

int ClubCountryVC::numberOfRows(TableView *)
{
    return int(m_rows.size());
}

TableViewCell *ClubCountryVC::cellForRow(TableView *table, int row)
{
    TableViewCell *cell = table->dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, kCellIdentifier);
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    cell->textLabel()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    // A row out of range gets an empty text instead of an out-of-range at().
    cell->textLabel()->setText(row >= 0 && row < m_rows.size() ? m_rows.at(row).shown : QString());
    return cell;
}

void ClubCountryVC::didSelectRow(TableView *table, int row)
{
    table->deselectRow(row, true);
    NavigationController *navigation = navigationController();
    // The deselect runs before these checks, so the highlight clears even when nothing is pushed.
    if (!navigation || row < 0 || row >= m_rows.size())
        return;
    const Row &chosen = m_rows.at(row);
    // At country level a tap opens the same screen one level down, for the chosen country.
    if (m_countryName.isEmpty()) {
        auto *regions = new ClubCountryVC;
        // The service is asked by its own name, the user sees theirs.
        regions->setCountryName(chosen.service);
        regions->setCountryTitle(chosen.shown);
        regions->setCallingModule(m_callingModule);
        navigation->pushViewController(regions, true);
        return;
    }
    auto *clubs = new ClubListViewController;
    clubs->setDisplayAnnotation(1);
    clubs->setCallingModule(m_callingModule);
    clubs->setCountryName(m_countryName);
    // For "all regions" the region name is empty, so the club list covers the whole country.
    clubs->setRegionName(chosen.service);
    // The "all regions" row is titled with the country; a region row is titled with the region's
    // shown name.
    clubs->setTitle(chosen.service.isEmpty() ? countryTitle() : chosen.shown);
    navigation->pushViewController(clubs, true);
}
