#pragma once

// Registers the GPS module's screens with the shell ("GPSView", the GPS
// tab's root) and installs the location service as the round screen's
// position source. Once at start-up. Main thread only.
namespace GpsScreens {
void registerModuleScreens();
}
