/*
 * Paints a round's scorecard with QPainter in layout points, where one point is a pixel at scale
 * 1, and renders it to a white image or PNG file. The sheet holds its model and options by value,
 * and forRound or forPlayer build one. paint draws the body and then the footer. The body draws
 * the club logo, the hole column and each player's name header, tee column and score and
 * statistics columns, and finally the grid lines and header texts over them. Every column places
 * row k at 250 + 20·k points, so rows line up across the sheet. Sums and fills come from
 * SheetArithmetic and the helper, the same sources the HTML documents use.
 */
#include "SCScorecardSheet.h"

#include "AtomicFile.h"
#include "Console.h"
#include "DocumentTexts.h"
#include "FileFailure.h"
#include "NumberText.h"
#include "PngWriter.h"
#include "ProgramEntry.h"
#include "SCDocGenetatorHelper.h"
#include "SCRoundDC.h"
#include "SCScoring.h"
#include "ScorecardPictures.h"
#include "ZRLogging.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Each hole and sum row is 20 points high; the grid lines below 270 repeat at this step.
constexpr int kRowHeight = 20;
// Each of the five score columns and each statistics column is 50 points wide.
constexpr int kColumnWidth = 50;
constexpr int kHoleColumnWidth = 35;
constexpr int kLabelPixelSize = 12;
// Headings keep this far (pixels) from their column's lines, and shrink to
// this size at the least.
constexpr double kHeadingMargin = 2;
constexpr int kSmallestHeading = 8;
// Room for the column headings above the first row.
constexpr double kHeadingRoom = 30;

QFont sheetFont(int pixelSize, bool bold)
{
    // Pixel sizes, so a point of the layout is a pixel at scale 1 on every
    // screen; a font that is installed with the app's dependencies.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QString t(const char *key)
{
    return DocumentTexts::text(QLatin1String(key));
}

void line(QPainter &p, double x1, double y1, double x2, double y2)
{
    p.drawLine(QLineF(x1, y1, x2, y2));
}

// A text at x in the row whose top is `top`.
void textAt(QPainter &p, double x, double top, double width, const QString &text, bool bold = false)
{
    // Every cell text is 12 pixels, placed 2.5 points below the row's top in a single line.
    p.setFont(sheetFont(12, bold));
    p.drawText(
        QRectF(x, top + 2.5, width, kRowHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void centredIn(QPainter &p, double x0, double w, double top, double viewWidth, const QString &text,
    bool marked, bool bold)
{
    // A marked text counts one character more. For example, "(42)" is centred as if it had 5
    // characters.
    const int n = int(text.size()) + (marked ? 1 : 0);
    textAt(p, SCScorecardSheet::calculateOffset(n, x0, w), top, viewWidth, text, bold);
}

void boxed(QPainter &p, const QRectF &box, const QString &text, int flags, int size = 12, bool bold = false)
{
    p.setFont(sheetFont(size, bold));
    p.drawText(box, flags, text);
}

// A column's heading, word-wrapped and centred in its box: at the sheet's
// 12 pixels, or as much smaller as keeps every word clear of the column's
// lines and every line above `room` (where the rows begin). A word that is
// too long even at the smallest size breaks where it must. A long heading
// ("Punteggio", "Tasoituslyönnit") so stays in its column instead of
// running over its lines or being cut off at the card's edge.
void heading(QPainter &p, const QRectF &box, double room, const QString &text)
{
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // The margin is taken off both sides, so a 50-point column leaves 46 points for the text.
    const double width = box.width() - 2 * kHeadingMargin;
    for (int size = kLabelPixelSize; size >= kSmallestHeading; --size) {
        const QRectF needed
            = QFontMetricsF(sheetFont(size, false)).boundingRect(QRectF(0, 0, width, room), flags, text);
        // The first size whose wrapped text fits both the width and the room is drawn, centred in
        // the full box. Because its width is at most the box minus both margins, each side keeps
        // at least kHeadingMargin.
        if (needed.width() <= width && needed.height() <= room) {
            boxed(p, box, text, flags, size);
            return;
        }
    }
    // If not even 8 pixels fit, the text is wrapped at any character inside the box narrowed by
    // the margins.
    boxed(p, box.adjusted(kHeadingMargin, 0, -kHeadingMargin, 0), text,
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, kSmallestHeading);
}

QString sumText(qint64 value, bool marked)
{
    return marked ? QStringLiteral("(%1)").arg(value) : NumberText::fromInt(value);
}

} // namespace

SCScorecardSheet::SCScorecardSheet(ScorecardModel model, Options options)
    : m_model(std::move(model))
    , m_options(std::move(options))
{ }

// The sheet gets the round's model, the club logo of the round's club and the maker logo.
SCScorecardSheet SCScorecardSheet::forRound(const SCRoundDC &round, bool isFromSignature)
{
    Options options;
    options.isFromSignature = isFromSignature;
    options.clubLogo = ScorecardPictures::clubLogo(round.club());
    options.makerLogo = ScorecardPictures::makerLogo();
    return SCScorecardSheet(ScorecardModel::fromRound(round), options);
}

SCScorecardSheet SCScorecardSheet::forPlayer(const ScorecardModel &model, qsizetype player, Options options)
{
    ScorecardModel one = model;
    one.players.clear();
    // Only the chosen player is kept. An index outside the list gives a sheet with no players,
    // only the hole column.
    if (player >= 0 && player < model.players.size())
        one.players.append(model.players.at(player));
    return SCScorecardSheet(one, options);
}

int SCScorecardSheet::statisticsShown(const ScorecardPlayer &player) const
{
    // Sheets built for a signature never show statistics columns, whatever the player has chosen.
    return m_options.isFromSignature ? 0 : player.statisticsCount();
}

QSize SCScorecardSheet::size() const
{
    // The width is a 10-point left margin, the 35-point hole column and a 10-point right margin,
    // plus each player's width.
    int width = 10 + 35 + 10;
    for (const ScorecardPlayer &p : m_model.players)
        width += playerWidth(p);
    // The 95 points under the grid hold the footer: the logo text at +10 and the 47-point maker
    // logo at +35, which ends at +82.
    return QSize(width, gridHeight() + 95);
}

QFont SCScorecardSheet::holeColumnLabelFont(const QString &text)
{
    // Long words ("9 Löcher", "Yhteensä") shrink rather than spill over the
    // column's lines into the first player's columns; a point stays clear of
    // each line.
    const double room = kHoleColumnWidth - 2;
    // This leaves a point clear of each line of the 35-point column.
    int size = kLabelPixelSize;
    // The size shrinks one pixel at a time while the bold text is wider than the room, stopping at
    // 1.
    while (size > 1 && QFontMetricsF(sheetFont(size, true)).horizontalAdvance(text) > room)
        --size;
    return sheetFont(size, true);
}

int SCScorecardSheet::calculateOffset(int characters, double x0, double w)
{
    // The text width is estimated as 6 points per character plus 1. Example: 2 characters in the
    // column at x0 50 with w 50 gives (50 - 13) / 2 = 18.5, so x is 68.5, which rounds to 69.
    const float x = float(x0 + (w - (7.0 * characters - (characters - 1))) / 2.0);
    return int(std::trunc(std::round(x))); // std::round: halves away from zero
}

void SCScorecardSheet::paint(QPainter &p) const
{
    // The footer is drawn after the body and below the grid, at gridHeight() + 10.
    paintBody(p);
    paintFooter(p);
}

void SCScorecardSheet::paintBody(QPainter &p) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (!m_options.clubLogo.isNull()) {
        // The logo is scaled to fit 70 × 70 keeping its aspect ratio, so a 200 × 100 logo becomes
        // 70 × 35.
        const QSize logo = m_options.clubLogo.size().scaled(70, 70, Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(10, 0, logo.width(), logo.height()), m_options.clubLogo);
    }
    paintHoleColumn(p);
    // Players start at 45, after the 10-point margin and the 35-point hole column, each one after
    // the previous player's width.
    int x = 45;
    for (const ScorecardPlayer &player : m_model.players) {
        paintPlayer(p, player, x);
        x += playerWidth(player);
    }
    // The raster comes last so its lines lie over the column fills.
    paintRaster(p);
    p.restore();
}

void SCScorecardSheet::paintHoleColumn(QPainter &p) const
{
    const int h = gridHeight();
    const double w = kHoleColumnWidth;
    p.save();
    p.translate(10, 130);
    p.fillRect(QRectF(0, 0, w, h - 130), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    line(p, 0, 0, 0, h - 130);
    boxed(p, QRectF(0, 90, w, 30), t("93-ScorecardHole"), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    // Rows are placed at 120 + 20·k under the translation to 130, which is 250 + 20·k on the
    // sheet, the same place the tee and score columns reach with 80 + 20·k under 170.
    const auto rowTop = [](int k) { return 120.0 + kRowHeight * k; };
    const double fullLine = QFontMetricsF(sheetFont(kLabelPixelSize, true)).height();
    const auto label = [&](int k, const char *key) {
        const QString text = t(key);
        p.setFont(holeColumnLabelFont(text));
        // A shrunk label sits on the middle of the line a full-size one takes.
        p.drawText(QRectF(0, rowTop(k) + 2.5, w, fullLine), Qt::AlignHCenter | Qt::AlignVCenter, text);
    };
    const QList<qint64> &holes = m_model.holeNumbers;
    const bool startsEarly = m_model.startingHoleNumber < 9;
    for (qsizetype i = 0; i < holes.size(); ++i) {
        // Example: the tenth hole, at index 9, goes to row 10 and leaves row 9 for the Out sum.
        const int k = int(i < 9 ? i : i + 1); // the Out row follows the ninth hole
        // In an 18-hole round, hole numbers up to 9 start three points further in than higher
        // ones.
        const double x = m_model.isEighteen() ? (holes[i] <= 9 ? 13 : 10) : (startsEarly ? 13 : 10);
        textAt(p, x, rowTop(k), w, NumberText::fromInt(holes[i]));
    }
    if (m_model.isEighteen()) {
        label(9, "95-ScorecardOut");
        label(19, "94-ScorecardIn");
        label(20, "95-ScorecardOut");
        label(21, "96-ScorecardTotal");
    } else {
        // A nine-hole round labels its sum Out if it ends on hole 9 and In otherwise.
        label(9, m_model.endingHoleNumber == 9 ? "95-ScorecardOut" : "94-ScorecardIn");
        label(10, "1100-9HoleText");
        label(11, "96-ScorecardTotal");
    }
    // The right line stops one row above the bottom, so the differential label that paintRaster
    // writes across that row is not crossed.
    line(p, w - 0.5, 0, w - 0.5, h - 130 - kRowHeight);
    p.restore();
}

void SCScorecardSheet::paintPlayer(QPainter &p, const ScorecardPlayer &player, int x) const
{
    const int h = gridHeight();
    const int width = playerWidth(player);
    // Name header.
    p.save();
    p.translate(x, 130);
    p.fillRect(QRectF(0, 0, width, 40), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.setFont(sheetFont(12, false));
    // The font is set first because fontMetrics reads the painter's current font. A long name
    // loses its middle to fit the width.
    const QString name = p.fontMetrics().elidedText(player.name, Qt::ElideMiddle, width);
    p.drawText(QRectF(0, 2, width, 35), Qt::AlignHCenter | Qt::AlignTop,
        name + u'\n' + u'(' + NumberText::fixed(player.handicapIndex, 1) + u'/'
            + NumberText::fixed(player.playingHcp, 0) + u')');
    line(p, width - 0.5, 0, width - 0.5, 40);
    p.restore();
    // Tee column.
    p.save();
    p.translate(x, 170);
    // The tee fill runs from 170 to h - 20, so the differential row stays uncoloured.
    p.fillRect(QRectF(0, 0, 120, h - 190), SCScoring::colorForName(player.teeColourName));
    paintTeeColumn(p, player);
    p.restore();
    // Score column.
    p.save();
    p.translate(x + 120, 170);
    p.fillRect(QRectF(0, 0, width - 120, h - 170), Qt::white);
    paintScoreColumn(p, player, width - 120);
    p.restore();
}

void SCScorecardSheet::paintTeeColumn(QPainter &p, const ScorecardPlayer &player) const
{
    // The three tee sub-columns are length at 0–40.8, par at 43.2–67.2 and handicap at 72–120; the
    // lines at 40 and 72 separate them.
    const double W = 120;
    const double height = gridHeight() - 190;
    p.setPen(QPen(Qt::black, 1));
    boxed(p, QRectF(1, 12, W, 55),
        t(player.mensTee ? "3532-TextMen" : "3533-TextWomen") + QStringLiteral(" \n ")
            + player.teeColourTitle,
        Qt::AlignHCenter | Qt::AlignTop);
    QString unit;
    if (m_model.unitSetting.isEmpty() || m_model.unitSetting == ProgramEntry::kMeter)
        unit = t("97-ScorecardMeter");
    else if (m_model.unitSetting == ProgramEntry::kYard)
        unit = t("3158-ScorecardYards");
    heading(p, QRectF(0, 50, W * 1.7 / 5, 30), kHeadingRoom, unit);
    heading(p, QRectF(W * 1.8 / 5, 50, W / 5, 30), kHeadingRoom, t("99-ScorecardPar"));
    heading(p, QRectF(W * 3 / 5, 50, W * 2 / 5, 30), kHeadingRoom, t("98-ScorecardHcp"));

    const double lengthX = -1, lengthW = W * 1.7 / 5, parX = W * 1.8 / 5, parW = W / 5, hcpX = W * 3 / 5 - 1,
                 hcpW = W * 2 / 5;
    // Sum rows pass no handicap and are bold; hole rows show their handicap.
    const auto row = [&](int k, qint64 length, qint64 par, std::optional<qint64> hcp, bool bold) {
        const double top = 80 + kRowHeight * k;
        centredIn(p, lengthX, lengthW, top, W, NumberText::fromInt(length), false, bold);
        centredIn(p, parX, parW, top, W, NumberText::fromInt(par), false, bold);
        if (hcp)
            centredIn(p, hcpX, hcpW, top, W, NumberText::fromInt(*hcp), false, bold);
    };
    for (qsizetype i = 0; i < player.teeHoles.size(); ++i) {
        const TeeHoleInfo &hole = player.teeHoles.at(i);
        row(int(i < 9 ? i : i + 1), hole.length, hole.par, hole.hcp, false);
    }
    const SheetArithmetic::TeeSums sums = SheetArithmetic::teeSums(player);
    // The front sum always goes on row 9. Nine-hole rounds put their total on row 11 and leave row
    // 10 blank beside the nine-hole text.
    row(9, sums.outLength, sums.outPar, std::nullopt, true);
    if (m_model.isEighteen()) {
        row(19, sums.inLength, sums.inPar, std::nullopt, true);
        row(20, sums.outLength, sums.outPar, std::nullopt, true);
        row(21, sums.totalLength, sums.totalPar, std::nullopt, true);
    } else {
        row(11, sums.totalLength, sums.totalPar, std::nullopt, true);
    }
    line(p, 40, 50, 40, height);
    line(p, 72, 50, 72, height);
    line(p, W - 1, 0, W - 1, height);
}

void SCScorecardSheet::paintScoreColumn(QPainter &p, const ScorecardPlayer &player, int width) const
{
    const double height = gridHeight() - 170;
    const PlayerSheet sheet = SheetArithmetic::compute(player, m_model.isEighteen());
    const int n = statisticsShown(player);
    p.setPen(QPen(Qt::black, 1));
    // The group headings have the room down to the column headings.
    heading(p, QRectF(0, 10, 250, 35), 40, t("1109-TextScore"));
    if (n > 0)
        heading(p, QRectF(250, 10, 50 * n, 35), 40, t("1108-TextStatistics"));
    static const char *const kScoreHeaders[] = { "299-ScorecardVorgabe", "300-ScorecardSchlage",
        "301-ScorecardStfdnetto", "302-ScorecardStfdbrutto", "1109-TextScore" };
    static const char *const kStatHeaders[]
        = { "437-TextFairway", "438-TextGrun", "439-TextStrafe", "440-TextPutts" };
    // Column headings start at 50 with 30 points of room, down to 80 where the first row begins.
    for (int c = 0; c < 5; ++c)
        heading(p, QRectF(kColumnWidth * c, 50, kColumnWidth, 55), kHeadingRoom, t(kScoreHeaders[c]));
    // The statistics shown, in their fixed order, from column 5 on.
    QList<int> statColumns;
    // statColumns stays empty when no statistics are shown, so no statistics headers, cells or
    // lines are drawn.
    if (n > 0)
        for (int s = 0; s < kStatisticCount; ++s)
            if (player.statistics[s])
                statColumns.append(s);
    for (qsizetype i = 0; i < statColumns.size(); ++i)
        heading(p, QRectF(kColumnWidth * (5 + i), 50, kColumnWidth, 55), kHeadingRoom,
            t(kStatHeaders[statColumns[i]]));

    const auto colX = [](int c) { return double(kColumnWidth * c); };
    const auto cell = [&](int c, double top, const QString &text, bool marked = false, bool bold = false) {
        centredIn(p, colX(c), kColumnWidth, top, width, text, marked, bold);
    };
    for (qsizetype i = 0; i < sheet.holes.size(); ++i) {
        const SheetHole &hole = sheet.holes.at(i);
        const double top = 80 + kRowHeight * int(i < 9 ? i : i + 1);
        // The strokes text is left-aligned at x 20 inside column 0 rather than centred.
        textAt(p, 20, top, width, player.strokesTexts.value(i));
        const QString fill = SCDocGenetatorHelper::getPlayerScoreBGColor(hole);
        // The fill goes under the gross cell before its text is drawn; Empty holes get none.
        if (!fill.isEmpty())
            p.fillRect(QRectF(colX(1), top, kColumnWidth, kRowHeight), QColor(u'#' + fill));
        switch (hole.kind) {
        case SheetHole::Kind::Played:
            cell(1, top, NumberText::fromInt(hole.gross));
            cell(2, top, NumberText::fromInt(hole.netPoints));
            cell(3, top, NumberText::fromInt(hole.grossStableford));
            break;
        case SheetHole::Kind::Struck:
            cell(1, top, QStringLiteral("X"));
            cell(2, top, QStringLiteral("0"));
            cell(3, top, QStringLiteral("0"));
            break;
        case SheetHole::Kind::Empty:
            cell(1, top, QStringLiteral("--"));
            cell(2, top, QStringLiteral("0"));
            cell(3, top, QStringLiteral("0"));
            break;
        }
        cell(4, top, NumberText::fromInt(hole.adjusted));
        for (qsizetype c = 0; c < statColumns.size(); ++c) {
            const std::optional<qint64> &v = hole.statistics[statColumns[c]];
            cell(int(5 + c), top, v ? NumberText::fromInt(*v) : QStringLiteral("--"));
        }
    }
    const auto sums = [&](int k, const SheetSums &s) {
        const double top = 80 + kRowHeight * k;
        // A marked gross is both bracketed by sumText and flagged to centredIn, so its brackets
        // count in the centring.
        cell(1, top, sumText(s.gross, s.grossMarked), s.grossMarked, true);
        cell(2, top, NumberText::fromInt(s.netPoints), false, true);
        cell(3, top, NumberText::fromInt(s.grossStableford), false, true);
        cell(4, top, NumberText::fromInt(s.adjusted), false, true);
        for (qsizetype c = 0; c < statColumns.size(); ++c) {
            const int stat = statColumns[c];
            cell(int(5 + c), top, sumText(s.statistics[stat], s.statisticsMarked[stat]),
                s.statisticsMarked[stat], true);
        }
    };
    sums(9, sheet.out);
    // The differential goes in column 4, on row 12 for nine holes or row 22 for eighteen.
    int differentialRow = 12;
    if (m_model.isEighteen()) {
        sums(19, sheet.in);
        sums(20, sheet.out);
        sums(21, sheet.total);
        differentialRow = 22;
    } else {
        // The nine-hole extra points sit in the net points column on row 10, beside the nine-hole
        // text.
        cell(
            2, 80 + kRowHeight * 10, NumberText::fromInt(SheetArithmetic::kNineHoleExtraPoints), false, true);
        sums(11, sheet.total);
    }
    cell(4, 80 + kRowHeight * differentialRow, SheetArithmetic::differentialText(sheet.differential), false,
        true);

    // The lines between columns 1 to 3 stop one row short. The line at 200 runs the full height,
    // so the differential in column 4 gets its own box.
    for (int c = 1; c <= 3; ++c)
        line(p, colX(c), 50, colX(c), height - kRowHeight);
    line(p, 200, 50, 200, height);
    if (n > 0) {
        // The line at 250 runs from the top, separating the statistics group together with its
        // heading. The inner lines run from column 6 up to 4 + n, so n = 3 gives lines at 300 and
        // 350.
        line(p, 250, 0, 250, height);
        for (int c = 6; c < 5 + n; ++c)
            line(p, colX(c), 50, colX(c), height - kRowHeight);
    }
    line(p, width - 0.5, 0, width - 0.5, height);
}

void SCScorecardSheet::paintRaster(QPainter &p) const
{
    const int h = gridHeight();
    // The grid is as wide as its columns: the 10 points of margin after the
    // last player stay clear, so that player's right border closes the table.
    const int right = size().width() - 10;
    p.save();
    p.setPen(QPen(Qt::black, 1));
    // The fixed lines lie at the top of the name headers (130), below the names (170), at 220, and
    // above the first row (250).
    for (int y : { 130, 170, 220, 250 })
        line(p, 10, y, right, y);
    // After 270 a line follows every 20 points up to and including h, the bottom of the
    // differential row.
    for (int y = 270; y <= h; y += kRowHeight)
        line(p, 10, y, right, y);
    // The differential label spans the last row, whose inner lines stop short of it.
    textAt(p, 12, h - kRowHeight, right, DocumentTexts::text(QStringLiteral("ScoreDifferential")), true);
    const QString header[] = { m_model.clubName, m_model.courseName, m_model.todayText };
    // Club, course and date fill three 20-point lines from 70 to 130, below the 70-point logo and
    // above the grid.
    for (int i = 0; i < 3; ++i)
        boxed(p, QRectF(10, 70 + 20 * i, right - 10, 20), header[i], Qt::AlignLeft | Qt::AlignVCenter, 14,
            true);
    p.restore();
}

void SCScorecardSheet::paintFooter(QPainter &p) const
{
    const int h = gridHeight();
    p.save();
    p.setPen(Qt::black);
    boxed(p, QRectF(10, h + 10, size().width() - 20, 20), t("3229-ScorecardLogoText"),
        Qt::AlignLeft | Qt::AlignVCenter);
    if (!m_options.makerLogo.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(10, h + 35, 221, 47), m_options.makerLogo);
    }
    p.restore();
}

qreal SCScorecardSheet::readableScale()
{
    // Of a capital's whole rows of pixels.
    return kReadableCapHeight / std::floor(QFontMetricsF(sheetFont(kLabelPixelSize, false)).capHeight());
}

QImage SCScorecardSheet::renderImage(qreal scale) const
{
    return renderOnWhite(size(), scale, [this](QPainter &painter) { paint(painter); });
}

QImage SCScorecardSheet::renderOnWhite(
    const QSize &points, qreal scale, const std::function<void(QPainter &)> &paint)
{
    // The image is the point size times the scale, rounded, so 555 × 400 points at scale 2 gives
    // 1110 × 800 pixels.
    QImage image(
        QSize(qRound(points.width() * scale), qRound(points.height() * scale)), QImage::Format_RGB32);
    // A new QImage's pixels are uninitialised, so the fill sets the white background.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Scaling the painter lets the paint code keep working in points at any resolution.
    painter.scale(scale, scale);
    paint(painter);
    // Ending the painter finishes the drawing before the image is returned.
    painter.end();
    return image;
}

bool SCScorecardSheet::savePng(const QString &path, qreal scale) const
{
    // Our encoder: Qt's spends several times the drawing on choosing
    // filters. Replaced as a whole: a reader never sees half a picture, and
    // a failed write leaves the previous file.
    const QByteArray bytes = PngWriter::encode(renderImage(scale));
    // An empty encoding is reported as a failed save for this path, and no file is written.
    if (bytes.isEmpty()) {
        FileFailure::saveFailed(path, QStringLiteral("the picture could not be encoded"));
        return false;
    }
    return AtomicFile::write(path, bytes); // reports a failure
}
