#pragma once

#include "DirectoryListVC.h"

// The way to the clubs of a country: the countries the directory service
// knows, then the chosen country's regions (after "all regions"), then the
// club list of that country and region. Countries are named in the app's
// language, and both lists are in its alphabetical order; the service is
// asked by its own (English) names. The lists load on the application's
// executor. Main thread only.
class ClubCountryVC : public DirectoryListVC
{
    Q_OBJECT

public:
    explicit ClubCountryVC(QObject *parent = nullptr);
    ~ClubCountryVC() override;

    // One row: the name shown and the name the service knows it by (empty
    // for "all regions").
    struct Row
    {
        QString shown;
        QString service;
    };

    // Empty: the list of countries; else the regions of this country, by
    // the service's name for it.
    QString countryName() const { return m_countryName; }
    void setCountryName(const QString &country) { m_countryName = country; }
    // The country as the title shows it; the service's name when not set.
    QString countryTitle() const { return m_countryTitle.isEmpty() ? m_countryName : m_countryTitle; }
    void setCountryTitle(const QString &title) { m_countryTitle = title; }
    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }

    bool isLoading() const { return m_loading; }
    // The names listed, in order (regions after the "all regions" row).
    QStringList names() const;
    const QList<Row> &rows() const { return m_rows; }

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
    QString m_countryTitle;
    int m_callingModule = 1;
    bool m_loading = false;
    QList<Row> m_rows;
};
