#pragma once

#include "ScorecardModel.h"
#include "SheetArithmetic.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

#include <functional>

class QPainter;

// The drawn scorecard sheet: the hole column, per player a name header, a
// tee column in the tee's colour and a score column, the grid and the
// header over everything, and the footer with the closing text and the
// maker's picture. Laid out in fixed points (rows 20 high, columns 50 wide)
// and drawn by one routine; the screen views and the snapshots only wrap
// it. Numbers come from SheetArithmetic. Any thread (paints on the given
// painter; no widgets).
struct SheetOptions
{
    // The signed one-player card: no statistics columns.
    bool isFromSignature = false;
    QImage clubLogo; // the club's thumbnail; may be null
    QImage makerLogo; // "Scorecard_View_Logo"; may be null
};

class SCScorecardSheet
{
public:
    using Options = SheetOptions;

    explicit SCScorecardSheet(ScorecardModel model, Options options = Options());

    // The active round with the club's logo and the maker's picture from
    // their files.
    static SCScorecardSheet forRound(const SCRoundDC &round, bool isFromSignature = false);
    // The same sheet for one player only (the signing flow).
    static SCScorecardSheet forPlayer(
        const ScorecardModel &model, qsizetype player, Options options = Options());

    // H: 710 for 18 holes, 510 for 9.
    int gridHeight() const { return m_model.isEighteen() ? 710 : 510; }
    int playerWidth(const ScorecardPlayer &player) const { return 370 + 50 * statisticsShown(player); }
    // The whole picture in points: grid, then 95 points of footer.
    QSize size() const;

    // Draws the sheet with its top left corner at the painter's origin.
    void paint(QPainter &painter) const;
    // The same without the footer (the signed card puts its own there).
    void paintBody(QPainter &painter) const;
    // The picture at `scale` pixels per point, on white.
    QImage renderImage(qreal scale = 1.0) const;
    // A picture of `points` at `scale` pixels per point, on white, drawn by
    // `paint` in points.
    static QImage renderOnWhite(
        const QSize &points, qreal scale, const std::function<void(QPainter &)> &paint);
    // Writes a PNG; a failure is logged with the file and the reason.
    bool savePng(const QString &path, qreal scale = 1.0) const;

    // The least scale (pixels per point) at which the sheet's text can be
    // read: its capitals kReadableCapHeight pixels tall, the height of the
    // smallest grid (5 by 7) on which every capital and digit is told apart.
    static constexpr qreal kReadableCapHeight = 7;
    static qreal readableScale();

    // Left edge that centres a text of `characters` characters (one more
    // for a marked sum) in a column at x0 of width w.
    static int calculateOffset(int characters, double x0, double w);

    // The bold font of a row label in the 35-point hole column ("Out",
    // "9 holes", "Total"): 12 pixels, smaller where the text needs it to fit.
    static QFont holeColumnLabelFont(const QString &text);

    const ScorecardModel &model() const { return m_model; }
    const Options &options() const { return m_options; }

private:
    int statisticsShown(const ScorecardPlayer &player) const;
    void paintHoleColumn(QPainter &p) const;
    void paintPlayer(QPainter &p, const ScorecardPlayer &player, int x) const;
    void paintTeeColumn(QPainter &p, const ScorecardPlayer &player) const;
    void paintScoreColumn(QPainter &p, const ScorecardPlayer &player, int width) const;
    void paintRaster(QPainter &p) const;
    void paintFooter(QPainter &p) const;

    ScorecardModel m_model;
    Options m_options;
};
