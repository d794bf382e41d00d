// The process the synchronisation's kill tests kill: the
// synchronisation of a launch (BackendSync) over the device folder given as
// its argument, with the backend settings and the session from its
// environment (PINLORE_BACKEND_* as the app reads them; PINLORE_SYNC_USER_ID
// and PINLORE_SYNC_SESSION_TOKEN). Says "synchronised 1" (or 0) at its end.
#include "BackendSync.h"
#include "ParseClient.h"
#include "ParseConfiguration.h"
#include "Sandbox.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    Sandbox::setRoot(QString::fromLocal8Bit(argv[1]));
    if (!Sandbox::createStandardFolders())
        return 3;
    ParseClient client;
    client.configure(ParseConfiguration::liveAccount());
    client.setCurrentUser({ qEnvironmentVariable("PINLORE_SYNC_USER_ID"), QString(),
        qEnvironmentVariable("PINLORE_SYNC_SESSION_TOKEN") });
    // On this thread, as the benchmark runs it: the lists' changes run
    // inline, and the rounds' uploads share the executor.
    const bool done = BackendSync(client).run();
    std::printf("synchronised %d\n", done ? 1 : 0);
    std::fflush(stdout);
    return 0;
}
