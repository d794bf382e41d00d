#pragma once

#include "AppConfig.h"

// pinlore.conf settings of the directory.
namespace DirectorySettings {

// The web service's origin; the endpoints lie below "Quarn-App-Suite/".
// The default is the loopback services program on its usual port.
inline const ConfigKey kBaseUrl { "directory", "base_url", "https://127.0.0.1:8443/directory/" };
// Seconds one request may take.
inline const ConfigKey kTimeout { "directory", "timeout", "60" };
// Largest club logo or search thumbnail accepted, in bytes; a larger one is
// dropped as it arrives.
inline const ConfigKey kPictureMaxBytes { "directory", "picture_max_bytes", "524288" };
// Largest reply accepted, in bytes (after decompression): a club list of
// thousands of clubs is a few MB.
inline const ConfigKey kMaxBodyBytes { "directory", "max_body_bytes", "16777216" };
// Courses of one club that a refresh of the favourites takes; each costs two
// requests and two files, so a reply listing thousands can't fan out.
inline const ConfigKey kMaxCoursesPerClub { "directory", "max_courses_per_club", "50" };

} // namespace DirectorySettings
