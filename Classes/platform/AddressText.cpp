#include "AddressText.h"

#include <QRegularExpression>
#include <QUrlQuery>

QString AddressText::withoutSecrets(const QUrl &url)
{
    // Query items that name a key, token, password, signature or session
    // go; the others (an id, a module) say what was asked and stay.
    static const QRegularExpression secret(
        QStringLiteral("key|token|secret|pass|auth|sig|session|credential"),
        QRegularExpression::CaseInsensitiveOption);
    QUrl shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    QUrlQuery query(shown);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : items) {
        if (secret.match(name).hasMatch())
            query.removeAllQueryItems(name);
    }
    shown.setQuery(query.isEmpty() ? QString() : query.query(QUrl::FullyEncoded));
    return shown.toString(QUrl::FullyEncoded);
}
