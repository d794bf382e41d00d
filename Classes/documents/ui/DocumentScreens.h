#pragma once

// Registers the documents' screens with the shell: the scorecard sheet
// ("SCScorecard") and the archive document viewer ("DocumentView", with the
// options the archive list hands over). Main thread only.
namespace DocumentScreens {

void registerModuleScreens();

} // namespace DocumentScreens
