#include "LocationViewTableCell.h"
#include "ScreenContrast.h"
#include "TableView.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// Location rows of the given band colours, one per row, each titled with
// its colour.
class Bands : public TableViewDataSource
{
public:
    Bands(QStringList colours, int module)
        : m_colours(std::move(colours))
        , m_module(module)
    { }

    int numberOfRows(TableView *) override { return int(m_colours.size()); }
    TableViewCell *cellForRow(TableView *table, int row) override
    {
        auto *cell = qobject_cast<LocationViewTableCell *>(
            table->dequeueReusableCell(LocationViewTableCell::kReuseIdentifier));
        if (!cell)
            cell = new LocationViewTableCell;
        cell->setModule(m_module);
        cell->setColor(m_colours.at(row));
        cell->setLabel(title(m_colours.at(row)));
        return cell;
    }

    static QString title(const QString &colour)
    {
        return QStringLiteral("Band %1").arg(colour.isEmpty() ? QStringLiteral("none") : colour);
    }

private:
    QStringList m_colours;
    int m_module;
};

} // namespace

// A location row's title stands out from its band: black on a light band,
// white on a dark one, whichever contrasts more (they contrast equally at a
// luminance of about 0.18). Measured from the drawn rows of a real list,
// where a label had painted in the list's text colour whatever it was given.
TEST(LocationViewTableCellTest, TitlesAreBlackOnLightBandsAndWhiteOnDarkOnes)
{
    const struct
    {
        const char *band;
        QColor title;
    } cases[] {
        { "#1E3651", Qt::white }, // the sample content's navy: luminance 0.035
        { "#E7F1E3", Qt::black }, // luminance 0.86
        { "#777777", Qt::black }, // 0.184: black 4.7:1, white 4.5:1
        { "#707070", Qt::white }, // 0.162: black 4.2:1, white 5.0:1
        { "#FFFFFF", Qt::black }, { "", Qt::white }, // no colour: a black band
    };
    QStringList colours;
    for (const auto &c : cases)
        colours << QLatin1String(c.band);
    for (const int module : { 0, 3 }) {
        SCOPED_TRACE(module);
        Bands bands(colours, module);
        TableView table;
        table.setRowHeight(100);
        table.resize(390, 100 * int(colours.size()));
        table.setDataSource(&bands);
        table.show();
        table.reloadData();
        QApplication::processEvents();
        const QList<ScreenContrast::Text> texts = ScreenContrast::measure(&table, table.grab().toImage());
        for (const auto &c : cases) {
            const QString title = Bands::title(QLatin1String(c.band));
            SCOPED_TRACE(title.toStdString());
            const auto drawn = std::find_if(texts.begin(), texts.end(),
                [&](const ScreenContrast::Text &text) { return text.text == title; });
            ASSERT_NE(drawn, texts.end());
            EXPECT_EQ(drawn->colour.rgb(), c.title.rgb());
            EXPECT_GE(drawn->ratio, ScreenContrast::kMinimumRatio);
        }
    }
}
