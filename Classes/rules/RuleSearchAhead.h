#pragma once

// Has the search indexes of the content stores prepared on a worker before
// anyone types: at the end of start-up, when a store's content or file
// changes, and when the translations change. The 2023 edition searches the
// translations, so its stores get the app's translations indexed too.
//
// Threads: any thread; the stores are the calling thread's (see
// DatabaseFactory), opened when not open yet.
class RuleSearchAhead
{
public:
    // The rules and the tips stores.
    static void prepareStores();
    // One module's store.
    static void prepareModule(int module);
};
