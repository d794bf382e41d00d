#pragma once

#include "TableViewCell.h"

class ImageView;
class Label;
class TableView;

namespace rules {
struct BookItemSummary;
}

// One row of a rule book list: a coloured band with an icon at the left and
// a title. Rules rows use the 2016 layout (band 86 high, icon 118 × 86, title
// from x 140); tips rows a band of 80 with a 72 × 72 icon and the title from
// x 90. Main thread only.
class LocationViewTableCell : public TableViewCell
{
    Q_OBJECT

public:
    static inline const QString kReuseIdentifier = QStringLiteral("LocationViewTableCell");

    explicit LocationViewTableCell(QWidget *parent = nullptr);

    int module() const { return m_module; }
    void setModule(int module);
    void setLabel(const QString &text);
    QString label() const;
    // "#rrggbb": the band's colour at alpha 0.9 (rules) or 1.0 (other
    // modules); black when nothing readable follows the first character.
    void setColor(const QString &hex);
    QColor bandColor() const { return m_bandColor; }
    // The title's colour on a band of that colour: black on light bands,
    // white on dark ones.
    static QColor titleColorOn(const QColor &band);
    // Tips: the packaged picture; rules: the cached picture named by
    // cachedIconName() (reloaded when a download of it finishes).
    void setIcon(const QString &name, int module);
    bool hasIcon() const;
    static QColor colorFromHex(const QString &hex, int module);

protected:
    // A row of another kind, reused under its own identifier.
    LocationViewTableCell(const QString &reuseIdentifier, QWidget *parent);
    void layoutContent() override;
    void paintEvent(QPaintEvent *event) override;
    // The cache file of a rules row's icon: the rule picture's "@3x" file.
    virtual QString cachedIconName(const QString &name, int module) const;

    Label *m_label = nullptr;
    ImageView *m_icon = nullptr;
    QColor m_bandColor { Qt::transparent };
    int m_module = 0;
};

// A rule row of a rule list or of the search results: white band, up to
// three lines of title.
class DetailViewTableCell : public LocationViewTableCell
{
    Q_OBJECT

public:
    static inline const QString kReuseIdentifier = QStringLiteral("DetailViewTableCell");
    explicit DetailViewTableCell(QWidget *parent = nullptr);

    // The row of a rule (reused from the table when it holds one), titled
    // for the current game type.
    static DetailViewTableCell *forItem(TableView *table, const rules::BookItemSummary &item, int module);

protected:
    QString cachedIconName(const QString &name, int module) const override;
};

// A section title row of the grouped lists: a white bold title over the
// rules' background, or in the tips on a blue band 25 high. A header is as
// high as its list has it for a title of one line, and grows by what each
// further line of its title needs at the list's width.
class RuleSectionHeaderCell : public TableViewCell
{
    Q_OBJECT

public:
    static inline const QString kReuseIdentifier = QStringLiteral("RuleSectionHeaderCell");
    // The headers of the search results of the locations screen.
    static constexpr int kSearchHeight = 30;
    static constexpr int kBandHeight = 25;

    explicit RuleSectionHeaderCell(QWidget *parent = nullptr);

    // The headers of a location's list: 25 for the rules, 27.5 for the
    // tips, drawn 28 high on the whole pixels a point takes here.
    static int listHeight(int module);
    // The height of a header with the title in a list of that width.
    static int heightFor(const QString &title, int oneLineHeight, int width);

    // Where the title sits across the header: the locations' search puts
    // a tips title at the band's left, the rule and tips lists centre it.
    enum class Placement { Centred, LeftOnTipsBand };
    void setTitle(const QString &title, int module, int oneLineHeight, Placement placement);
    QString title() const;
    // The blue band of a tips header (empty for the rules).
    QRect band() const;

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent *event) override;

private:
    Label *m_title = nullptr;
    int m_module = 0;
    int m_oneLineHeight = kSearchHeight;
};
