#include "LoopbackService.h"

// "/_ping": answers "ok" when the program is up; the test harness and the
// run script wait on it.
static void registerPing(httplib::Server &server, const LoopbackContext &)
{
    server.Get("/_ping", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("ok", "text/plain");
    });
}

LOOPBACK_SERVICE(ping, registerPing)
