#pragma once

#include "MailMessage.h"

#include <QString>

#include <optional>

// What a scorecard mail carries.
enum class ScoreCardAttachmentType { Picture = 0, Html = 1, Csv = 2 };

// The scorecard mail and the one-decimal text of a negative differential.
// No state; any thread.
class ScorecardHelper
{
public:
    // One decimal of a negative value: first rounded to hundredths in single
    // precision; hundredths of 6 to 9 then round away from zero, 0 to 5
    // toward zero (-2.46 -> "-2.5", -2.45 -> "-2.4", -2.96 -> "-3.0").
    static QString roundDownWithNumber(float value);

    // A mail ready for the compose dialog with the scorecard subject, its
    // one-line text as plain text (it holds no markup) and one attachment
    // read from the file the type selects; none when the device cannot send
    // mail or the file cannot be read.
    static std::optional<MailMessage> emailPickerWithFileName(const QString &pngPath, const QString &htmlPath,
        const QString &csvPath, ScoreCardAttachmentType type);
};
