/*
 * Records each launch, and whether prompting is allowed, in the service log; nothing is shown.
 */
#include "RatingPrompt.h"

#include "ServiceLog.h"

void RatingPrompt::appLaunched(bool canPromptForRating)
{
    ServiceLog::shared().record(QStringLiteral("ratingPrompt"), QStringLiteral("appLaunched"),
        { { QStringLiteral("canPrompt"), canPromptForRating } });
}
