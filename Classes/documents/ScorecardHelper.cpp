/*
 * Holds two stateless helpers: a float-to-text routine that rounds to one decimal by its own
 * hundredths rule, and a builder for the scorecard mail that attaches one of three files. Both
 * give up quietly, the first by falling back to plain rounding and the second by returning no
 * mail.
 */
#include "ScorecardHelper.h"

#include "DocumentTexts.h"
#include "MailComposer.h"
#include "NumberText.h"
#include "PlainFile.h"

#include <QFile>

#include <charconv>
#include <cmath>

namespace {

// Plain rounding to tenths, half away from zero (std::round), used whenever the digit path below
// cannot read its own text.
QString fallback(float value)
{
    return NumberText::fixed(double(std::round(value * 10.0f) / 10.0f), 1);
}

} // namespace

QString ScorecardHelper::roundDownWithNumber(float value)
{
    // Rounding to hundredths first means -2.456 becomes -2.46 before the digit rule sees it.
    const float v = std::round(value * 100.0f) / 100.0f;
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same float, so
    // -2.46f prints "-2.46" rather than binary noise. A whole value such as -3 prints with no
    // point, hence the ".0" added below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    if (result.ec != std::errc())
        return fallback(value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    const QStringList pieces = text.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return fallback(value);
    const QString &units = pieces.first();
    const QString &decimals = pieces.last();
    // A single decimal needs no rounding: "-2.5" is returned as split.
    if (decimals.size() == 1)
        return units + u'.' + decimals;
    const QChar tenthsChar = decimals.front();
    const QChar hundredthsChar = decimals.back();
    if (!tenthsChar.isDigit() || !hundredthsChar.isDigit())
        return fallback(value);
    int tenths = tenthsChar.digitValue();
    // The rule works on the digits, so it rounds the magnitude. Examples: "-2.46" gives tenths 5;
    // "-2.45" keeps 4; "-2.96" gives 10 and carries into the units.
    if (hundredthsChar.digitValue() >= 6)
        ++tenths;
    if (tenths < 10)
        return units + u'.' + QString::number(tenths);
    // The carry goes into the units; the sign stays.
    const bool negative = units.startsWith(u'-');
    // For "-2.96" the units "-2" lose the sign, 2 + 1 = 3, and the result is "-3.0".
    const qint64 magnitude
        = NumberText::integerValue(negative ? QStringView(units).mid(1) : QStringView(units)) + 1;
    return (negative ? QStringLiteral("-") : QString()) + NumberText::fromInt(magnitude)
        + QStringLiteral(".0");
}

// The mail check comes first, so no file is read on a device that cannot send.
std::optional<MailMessage> ScorecardHelper::emailPickerWithFileName(
    const QString &pngPath, const QString &htmlPath, const QString &csvPath, ScoreCardAttachmentType type)
{
    if (!MailComposer::canSendMail())
        return std::nullopt;
    struct Kind
    {
        const QString *path;
        const char *mimeType;
        const char *nameKey;
    };
    const Kind kinds[] = {
        { &pngPath, "image/png", "122-EmailStandardNameForScorecard" },
        { &htmlPath, "text/html", "3163-EmailStandardNameForHTMLScorecard" },
        { &csvPath, "text/csv", "3162-EmailStandardNameForCSVScorecard" },
    };
    // The table order matches the enum values 0, 1 and 2, so the type indexes it directly.
    const Kind &kind = kinds[int(type)];
    QFile file(*kind.path);
    // An empty path is rejected before any open is tried.
    if (kind.path->isEmpty() || !PlainFile::open(file))
        return std::nullopt;
    MailMessage mail;
    mail.setSubject(DocumentTexts::text(QStringLiteral("120-EmailStandardSubjectForScorecard")));
    mail.addAttachmentData(
        file.readAll(), QLatin1String(kind.mimeType), DocumentTexts::text(QLatin1String(kind.nameKey)));
    mail.setMessageBody(DocumentTexts::text(QStringLiteral("121-EmailStandardTextForScorecard")), false);
    return mail;
}
