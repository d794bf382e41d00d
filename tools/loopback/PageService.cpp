// Web pages the app opens in its browser, one HTML page per language from
// data/<folder>/<language>/index.html; a language without its own page gets
// the English one.
//   "/help/": the app's help page (data/help)
//   "/rule-changes/": the rule changes of the 2023 edition (data/rule-changes)
// For each:
//   GET /<prefix>/<language>/            the page
//   GET /<prefix>/<language>/index.html  the same
//   GET /<prefix>/style.css              the pages' style sheet
// Failures come from the shared fault switches with the prefix.

#include "LoopbackService.h"

#include <QFile>

static void registerPages(httplib::Server &server, const QString &prefix, const QString &folder)
{
    const std::string page = "/" + prefix.toStdString() + R"(/([a-z]{2})/(index\.html)?)";
    server.Get(page, [folder](const httplib::Request &request, httplib::Response &response) {
        QString file = folder + QLatin1Char('/') + QString::fromStdString(request.matches[1])
            + QStringLiteral("/index.html");
        if (!QFile::exists(file))
            file = folder + QStringLiteral("/en/index.html");
        Loopback::sendFile(response, file, "text/html; charset=utf-8");
    });
    server.Get("/" + prefix.toStdString() + "/style.css",
        [folder](const httplib::Request &, httplib::Response &response) {
            Loopback::sendFile(response, folder + QStringLiteral("/style.css"), "text/css; charset=utf-8");
        });
}

static void registerHelp(httplib::Server &server, const LoopbackContext &context)
{
    registerPages(server, QStringLiteral("help"), context.dataFolder(QStringLiteral("help")));
}

static void registerRuleChanges(httplib::Server &server, const LoopbackContext &context)
{
    registerPages(server, QStringLiteral("rule-changes"), context.dataFolder(QStringLiteral("rule-changes")));
}

LOOPBACK_SERVICE(help, registerHelp)
LOOPBACK_SERVICE(rule_changes, registerRuleChanges)
