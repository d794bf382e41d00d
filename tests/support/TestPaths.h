#pragma once

#include <QString>

// Where the tests find the checkout, the build and the programs they start.
// The paths live in one generated source of the build (TestPaths.cpp.in),
// not in compiler definitions: every other test object then compiles alike
// in any clone, and the compiler cache serves a clone at a new path.
// Any thread.
namespace TestPaths {

// The checkout (the folder of the top CMakeLists.txt).
QString sourceDir();
// The build folder.
QString buildDir();
// <checkout>/tools.
QString toolsDir();
// <checkout>/tests/fixtures.
QString fixturesDir();
// The account backend's folder for this build's test run.
QString parseDir();

// Helper programs some tests start.
QString watchPeerProgram();
QString roundEntryHelperProgram();
QString archiveHelperProgram();
QString syncHelperProgram();
QString mailQuitHelperProgram();

} // namespace TestPaths
