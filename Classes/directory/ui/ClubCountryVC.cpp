#include "ClubCountryVC.h"

#include "ActivityIndicator.h"
#include "ClubListViewController.h"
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

const QString kCellIdentifier = QStringLiteral("CountryCell");

// The "name" of every item of a reply, in its order, without empty ones.
QStringList namesOf(const ZRDataItem::Ptr &root)
{
    QStringList names;
    if (!root)
        return names;
    for (const ZRDataItem::Ptr &item : root->children()) {
        const QString name = item->stringProperty(QStringLiteral("name")).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

ClubCountryVC::ClubCountryVC(QObject *parent)
    : DirectoryListVC(parent)
{ }

ClubCountryVC::~ClubCountryVC() = default;

void ClubCountryVC::viewDidLoad()
{
    DirectoryListVC::viewDidLoad();
    setUpList(m_countryName.isEmpty() ? QStringLiteral("ClubCountries") : QStringLiteral("ClubRegions"), 50,
        Localization::text(QStringLiteral("3907-NoParking")));
    setTitle(m_countryName.isEmpty() ? Localization::text(QStringLiteral("3829-ButtonTextCountryRegion"))
                                     : m_countryName);
    load();
}

void ClubCountryVC::load()
{
    m_loading = true;
    spinner()->startAnimating();
    const QString country = m_countryName;
    const QPointer<ClubCountryVC> screen(this);
    auto answer = [screen, country](const QStringList &names) {
        if (!screen)
            return;
        screen->m_loading = false;
        screen->spinner()->stopAnimating();
        screen->m_names = names;
        // A country's clubs can be listed without choosing a region.
        if (!country.isEmpty())
            screen->m_names.prepend(Localization::text(QStringLiteral("CountryRegion-AllRegions")));
        screen->emptyListInfo()->setVisible(names.isEmpty() && country.isEmpty());
        screen->tableView()->reloadData();
        Q_EMIT screen->namesLoaded();
    };
    const bool started = Executor::shared().run(
        [country, answer](const StopToken &stop) {
            auto deliver = [stop, answer](ZRDataItem::Ptr root, bool) {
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
    if (!started)
        answer({});
}

int ClubCountryVC::numberOfRows(TableView *)
{
    return int(m_names.size());
}

TableViewCell *ClubCountryVC::cellForRow(TableView *table, int row)
{
    TableViewCell *cell = table->dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, kCellIdentifier);
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    cell->textLabel()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    cell->textLabel()->setText(row >= 0 && row < m_names.size() ? m_names.at(row) : QString());
    return cell;
}

void ClubCountryVC::didSelectRow(TableView *table, int row)
{
    table->deselectRow(row, true);
    NavigationController *navigation = navigationController();
    if (!navigation || row < 0 || row >= m_names.size())
        return;
    if (m_countryName.isEmpty()) {
        auto *regions = new ClubCountryVC;
        regions->setCountryName(m_names.at(row));
        regions->setCallingModule(m_callingModule);
        navigation->pushViewController(regions, true);
        return;
    }
    auto *clubs = new ClubListViewController;
    clubs->setDisplayAnnotation(1);
    clubs->setCallingModule(m_callingModule);
    clubs->setCountryName(m_countryName);
    clubs->setRegionName(row == 0 ? QString() : m_names.at(row));
    clubs->setTitle(row == 0 ? m_countryName : m_names.at(row));
    navigation->pushViewController(clubs, true);
}
