#pragma once

#include <string>

// A small zip archive that inflates far beyond its size: one entry,
// "normal_images/bomb.png", of 64 MiB of zeros in about 64 KB, with honest
// sizes and checksum, so that only limits on size and ratio stop it.
// Built once; any thread.
const std::string &zipBomb();
