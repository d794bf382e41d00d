// The keychain file under Library, as the account reads its session and
// then writes a password over whatever it found.
#include "FuzzSupport.h"
#include "Keychain.h"
#include "Sandbox.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    (void)FuzzSupport::appHome();
    if (!FuzzSupport::writeAppFile(Keychain::path(), FuzzSupport::bytes(data, size)))
        return 0;
    (void)Keychain::password(QStringLiteral("pinlore"), QStringLiteral("session"));
    (void)Keychain::password(QString(), QString());
    (void)Keychain::setPassword(
        QStringLiteral("pinlore"), QStringLiteral("session"), QStringLiteral("token"));
    if (Keychain::password(QStringLiteral("pinlore"), QStringLiteral("session")) != QLatin1String("token"))
        std::abort();
    (void)Keychain::removePassword(QStringLiteral("pinlore"), QStringLiteral("session"));
    return 0;
}
