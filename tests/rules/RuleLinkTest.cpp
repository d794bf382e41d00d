/*
 * Checks that RuleLink::parse turns a link, resolved against a page address, into a rule, section
 * or video target, or into none, and reads the argument after the single equals sign.
 */
#include "RuleLink.h"

#include <gtest/gtest.h>

TEST(RuleLinkTest, PathsSplitAtTheEqualsSign)
{
    // Relative links resolve to paths under this address, as a page's links do; an absolute link
    // with its own scheme and host keeps them.
    const QUrl base("pinlore-page://playvideo/?page=3");
    struct Case
    {
        const char *link;
        const char *kind;
        QString argument;
    };
    // Video ids keep only their leading digits ("48abc" gives 48, "x" gives 0); a second equals
    // sign, a missing one, an unknown name or a path below the root give no target.
    const Case cases[] = {
        { "rule_id=12", "rule", "12" },
        { "section=Putting%20Green", "section", "Putting Green" },
        { "section=Gr%C3%BCn", "section", "Grün" },
        { "playVideo=48", "video", "48" },
        { "playVideo=48abc", "video", "48" },
        { "playVideo=x", "video", "0" },
        { "https://playVideo/rule_id=7", "rule", "7" },
        { "rule_id=1=2", "none", "" },
        { "rule_id", "none", "" },
        { "chapter=3", "none", "" },
        { "other/rule_id=3", "none", "" },
        { "/", "none", "" },
        { "https://example.com/page", "none", "" },
    };
    for (const Case &c : cases) {
        const RuleLink::Target target = RuleLink::parse(base.resolved(QUrl(QString::fromUtf8(c.link))));
        QString kind = "none";
        QString argument;
        // Each variant is read into one pair of strings, so a wrong kind and a wrong argument fail
        // as separate checks.
        if (const auto *rule = std::get_if<RuleLink::Rule>(&target))
            kind = "rule", argument = rule->id;
        else if (const auto *section = std::get_if<RuleLink::Section>(&target))
            kind = "section", argument = section->name;
        else if (const auto *video = std::get_if<RuleLink::Video>(&target))
            kind = "video", argument = video->id;
        EXPECT_EQ(kind, c.kind) << c.link;
        EXPECT_EQ(argument, c.argument) << c.link;
    }
}
