#pragma once

// The content modules of the app: each has a store of its own (named after
// the module number) and pictures named by its own rule. The numbers are
// part of the store file names and of the user-defaults keys of the import.
namespace ContentModule {

constexpr int kRules = 0;
constexpr int kTips = 3;

} // namespace ContentModule
