#pragma once

#include <QString>
#include <QUrl>

#include <variant>

// The in-page links of rule texts: a path "/rule_id=<id>", "/section=<location
// name>" (percent escapes decoded) or "/playVideo=<id>" on the rule page's
// own origin. Any thread may call it.
namespace RuleLink {

struct None
{
};
struct Rule
{
    QString id;
};
struct Section
{
    QString name;
};
struct Video
{
    QString id; // "%d" of the id's integer value
};
using Target = std::variant<None, Rule, Section, Video>;

// The link an address names; None for every other address (no "=", more
// than one, another first part).
Target parse(const QUrl &url);

} // namespace RuleLink
