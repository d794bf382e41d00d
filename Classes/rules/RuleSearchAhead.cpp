/*
 * Passes each content store's file path to RuleSearchIndexBuilder::prepare; prepareStores does
 * this for the rules and then the tips module. Under the 2023 edition it also passes a translator
 * over Localization and the translations' fingerprint.
 */
#include "RuleSearchAhead.h"

#include "DatabaseFactory.h"
#include "Localization.h"
#include "RuleSearchIndexBuilder.h"
#include "RulesYearManager.h"

void RuleSearchAhead::prepareStores()
{
    for (int module : { DatabaseFactory::kRulesModule, DatabaseFactory::kTipsModule })
        prepareModule(module);
}

void RuleSearchAhead::prepareModule(int module)
{
    const auto store = DatabaseFactory::sharedInstance().managedObjectContextForModule(module);
    // A store that is missing or not open is skipped, and nothing is prepared for it.
    if (!store || !store->isOpen())
        return;
    // Localization is safe on any thread, as the worker needs.
    if (RulesYearManager::selectedRulesYear() == RulesYearManager::kEdition2023)
        RuleSearchIndexBuilder::prepare(
            store->path(), [](const QString &key) { return Localization::text(key); },
            Localization::shared().fingerprint());
    else
        RuleSearchIndexBuilder::prepare(store->path());
}
