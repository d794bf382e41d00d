#pragma once

#include "DirectoryListVC.h"

// The way to the clubs of a country: the countries the directory service
// knows, then the chosen country's regions (after "all regions"), then the
// club list of that country and region. The lists load on the application's
// executor. Main thread only.
class ClubCountryVC : public DirectoryListVC
{
    Q_OBJECT

public:
    explicit ClubCountryVC(QObject *parent = nullptr);
    ~ClubCountryVC() override;

    // Empty: the list of countries; else the regions of this country.
    QString countryName() const { return m_countryName; }
    void setCountryName(const QString &country) { m_countryName = country; }
    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }

    bool isLoading() const { return m_loading; }
    // The names listed, in order (regions after the "all regions" row).
    QStringList names() const { return m_names; }

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    void didSelectRow(TableView *table, int row) override;

Q_SIGNALS:
    void namesLoaded();

protected:
    void viewDidLoad() override;

private:
    void load();

    QString m_countryName;
    int m_callingModule = 1;
    bool m_loading = false;
    QStringList m_names;
};
