// "/help/": the app's help page, one HTML page per language from
// data/help/<language>/index.html; a language without its own page gets
// the English one.
//   GET /help/<language>/            the page
//   GET /help/<language>/index.html  the same
//   GET /help/style.css              the pages' style sheet
// Failures come from the shared fault switches with the prefix "/help/".

#include "LoopbackService.h"

#include <QFile>

static void registerHelp(httplib::Server &server, const LoopbackContext &context)
{
    const QString folder = context.dataFolder(QStringLiteral("help"));
    server.Get(R"(/help/([a-z]{2})/(index\.html)?)", [folder](const httplib::Request &request, httplib::Response &response) {
        QString page = folder + QLatin1Char('/') + QString::fromStdString(request.matches[1]) + QStringLiteral("/index.html");
        if (!QFile::exists(page))
            page = folder + QStringLiteral("/en/index.html");
        Loopback::sendFile(response, page, "text/html; charset=utf-8");
    });
    server.Get("/help/style.css", [folder](const httplib::Request &, httplib::Response &response) {
        Loopback::sendFile(response, folder + QStringLiteral("/style.css"), "text/css; charset=utf-8");
    });
}

LOOPBACK_SERVICE(help, registerHelp)
