/*
 * Keeps the rule book's edition flags and selected edition in the shared user defaults, and
 * derives the picture name used for each module. Each method reads or writes one key on each call
 * and keeps no state of its own. selectEditionAtLaunch reads "isRule2023" as true until it is set
 * only after registerDefaults has run.
 */
#include "RulesYearManager.h"

#include "ContentModule.h"
#include "UserDefaults.h"

#include <QVariantMap>

void RulesYearManager::registerDefaults()
{
    UserDefaults::standard().registerDefaults(QVariantMap { { kRule2023Key, true } });
}

bool RulesYearManager::rule2023IsActive()
{
    return UserDefaults::standard().boolForKey(kRule2023Key);
}

void RulesYearManager::change2023RuleActiveState(bool active)
{
    UserDefaults::standard().setBool(active, kRule2023Key);
}

bool RulesYearManager::rule2019IsActive()
{
    return UserDefaults::standard().boolForKey(kRule2019Key);
}

void RulesYearManager::changeRuleActiveState(bool active)
{
    UserDefaults::standard().setBool(active, kRule2019Key);
}

int RulesYearManager::selectedRulesYear()
{
    return int(UserDefaults::standard().integerForKey(kSelectedRuleKey));
}

void RulesYearManager::setSelectedRulesYear(int year)
{
    UserDefaults::standard().setInteger(year, kSelectedRuleKey);
}

void RulesYearManager::selectEditionAtLaunch()
{
    if (rule2019IsActive())
        setSelectedRulesYear(kEdition2019);
    // Checked after 2019 so that 2023 overwrites it; with neither flag set, the stored selection
    // stays as it was.
    if (rule2023IsActive())
        setSelectedRulesYear(kEdition2023);
}

QString RulesYearManager::retinaImageName(const QString &fileName)
{
    if (fileName.isNull())
        return {};
    // The extension of the last path component, without its dot.
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot must follow the last slash by at least one character, so "a/.png" has no extension.
    const QString extension = dot > slash + 1 ? fileName.mid(dot + 1) : QString(QLatin1String(""));
    const QString stem = fileName.size() >= 5 ? fileName.left(fileName.size() - 4) : fileName;
    return stem + QLatin1String("@3x.") + extension;
}

QString RulesYearManager::actualImageName(const QString &fileName, int module)
{
    return module == ContentModule::kTips ? fileName : retinaImageName(fileName);
}
