/*
 * Forwards the update to ParseService and passes on only the saved flag and the error's message; a
 * missing completion is skipped.
 */
#include "ParseAccountLink.h"

#include "ParseService.h"

void ParseAccountLink::updateUserCountryAndLanguageForUser(const QString &userId, Completion completion)
{
    ParseService::sharedInstance().updateUserCountryAndLanguageForUser(
        userId, [completion](bool saved, const ParseError &error) {
            if (completion)
                completion(saved, error.message);
        });
}
