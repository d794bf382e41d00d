// The scorecard documents built from outside text (player, club, course and
// tee names, dates, logo addresses from the directory and the user) and any
// scores: the CSV must stay a table of the same shape, and no name may add
// markup to the HTML documents.
#include "FuzzSupport.h"
#include "SCDocGenerator.h"
#include "Sandbox.h"

#include <QList>
#include <QStringList>

#include <cstdlib>

namespace {

// RFC 4180 rows: quoted cells may hold commas, line ends and doubled quotes.
QList<int> cellsPerRow(const QString &csv)
{
    QList<int> rows { 1 };
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            if (c == u'"' && i + 1 < csv.size() && csv[i + 1] == u'"')
                ++i;
            else if (c == u'"')
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            ++rows.last();
        } else if (c == u'\n') {
            rows.append(1);
        }
    }
    if (quoted)
        std::abort(); // an unterminated quote
    return rows;
}

ScorecardModel modelFrom(const QByteArray &bytes)
{
    // Text fields up to the first byte 0x01, one per line; the rest drives
    // the holes and scores.
    const qsizetype split = bytes.indexOf('\x01');
    const QStringList fields = QString::fromUtf8(split < 0 ? bytes : bytes.left(split)).split(u'\n');
    const QByteArray numbers = split < 0 ? QByteArray() : bytes.mid(split + 1);
    const auto field = [&](int i) { return fields.value(i); };
    const auto number
        = [&](int i) { return numbers.isEmpty() ? 0 : int(quint8(numbers[i % numbers.size()])); };

    ScorecardModel m;
    m.clubName = field(0);
    m.courseName = field(1);
    m.dateText = m.todayText = field(2);
    m.clubLogoUrl = field(3);
    m.numberOfHoles = number(0) % 2 ? 18 : 9;
    m.startingHoleNumber = m.isEighteen() ? 1 : (number(1) % 2 ? 10 : 1);
    m.endingHoleNumber = m.startingHoleNumber + m.numberOfHoles - 1;
    const int holes = number(2) % (m.numberOfHoles + 1); // also fewer holes than the layout
    for (int h = 0; h < holes; ++h)
        m.holeNumbers.append(m.startingHoleNumber + h);
    m.unitSetting = field(4);
    const int players = number(3) % 5;
    int at = 16;
    for (int p = 0; p < players; ++p) {
        ScorecardPlayer player;
        player.name = field(5 + 2 * p);
        player.teeName = field(6 + 2 * p);
        player.teeColourName = field(13);
        player.handicapIndex = number(at++) - 100;
        player.playingHcp = number(at++) - 100;
        player.courseRating = number(at++);
        player.slopeRating = number(at++);
        for (int s = 0; s < kStatisticCount; ++s)
            player.statistics[s] = number(at++) % 2;
        for (qint64 hole : m.holeNumbers) {
            SCHoleScore score = SCHoleScore::resetRecord();
            score.par = number(at++) % 7;
            score.vorgabewert = number(at++) % 4;
            score.bruttoschlag = number(at++) % 14 - 1;
            score.point = number(at++) % 8;
            score.fairway = number(at++) % 3 - 1;
            score.grun = number(at++) % 3 - 1;
            score.strafe = number(at++) % 4 - 1;
            score.putts = number(at++) % 5 - 1;
            player.scores.append(score);
            player.teeHoles.append({ hole, number(at++) * 3, qint64(score.par), hole });
            player.strokesTexts.append(QString(int(score.vorgabewert), u'/'));
        }
        m.players.append(player);
    }
    return m;
}

// The same model with each "<" of its outside texts replaced by "_".
ScorecardModel withoutMarkupSigns(ScorecardModel m)
{
    const auto plain = [](QString &text) { text.replace(u'<', u'_'); };
    for (QString *text :
        { &m.clubName, &m.courseName, &m.dateText, &m.todayText, &m.clubLogoUrl, &m.unitSetting })
        plain(*text);
    for (ScorecardPlayer &p : m.players) {
        plain(p.name);
        plain(p.teeName);
        plain(p.teeColourName);
    }
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    static const bool sandbox = [] {
        Sandbox::setRoot(FuzzSupport::scratchFolder());
        return true;
    }();
    (void)sandbox;
    const ScorecardModel m = modelFrom(FuzzSupport::bytes(data, size));

    const QList<int> rows = cellsPerRow(SCDocGenerator::createCSVForScoreCard(m));
    int width = 1;
    for (const ScorecardPlayer &p : m.players)
        width += 8 + p.statisticsCount();
    for (int r = 3; r < rows.size() - 1; ++r)
        if (rows[r] != width)
            std::abort();

    // No outside text may add markup: with every "<" in it made harmless the
    // pages may not hold fewer "<" than with the text as it came. (A plain
    // search for the text would find a name of one markup character in any
    // page.)
    const ScorecardModel plain = withoutMarkupSigns(m);
    if (SCDocGenerator::createHtml(m).count(u'<') > SCDocGenerator::createHtml(plain).count(u'<')
        || SCDocGenerator::createHtmlForPrint(m).count(u'<')
            > SCDocGenerator::createHtmlForPrint(plain).count(u'<'))
        std::abort();
    return 0;
}
