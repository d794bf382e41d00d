/*
 * Turns a link's path into a Target by splitting it on '=' and matching the first part. The second
 * part is percent-decoded only after the split, so an escaped "%3D" stays inside the value.
 */
#include "RuleLink.h"

#include "NumberText.h"

namespace RuleLink {

Target parse(const QUrl &url)
{
    const QStringList parts = url.path(QUrl::FullyEncoded).split(QLatin1Char('='));
    if (parts.size() != 2)
        return None {};
    const QString &first = parts[0];
    const QString &second = parts[1];
    if (first == QLatin1String("/rule_id"))
        return Rule { QUrl::fromPercentEncoding(second.toUtf8()) };
    if (first == QLatin1String("/section"))
        return Section { QUrl::fromPercentEncoding(second.toUtf8()) };
    if (first == QLatin1String("/playVideo"))
        return Video { NumberText::fromInt(
            NumberText::intValue(QUrl::fromPercentEncoding(second.toUtf8()))) };
    return None {};
}

} // namespace RuleLink
