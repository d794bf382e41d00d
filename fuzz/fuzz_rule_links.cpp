// In-page links of rule texts: any address text, resolved against the rule
// page's origin as the web view does, read as a rule link.
#include "RuleLink.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QUrl base(QStringLiteral("pinlore-page://playvideo/?page=1"));
    const QUrl url = base.resolved(QUrl(text));
    const RuleLink::Target target = RuleLink::parse(url);
    // A link names its target only when the path splits into two parts.
    if (!std::holds_alternative<RuleLink::None>(target) && url.path(QUrl::FullyEncoded).count(QLatin1Char('=')) != 1)
        __builtin_trap();
    return 0;
}
