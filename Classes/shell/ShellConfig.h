#pragma once

#include "AppConfig.h"

// The pinlore.conf settings of the shell. Addresses end with "/"; ids, keys,
// secrets and tokens are placeholders here and set per installation.
namespace ShellConfig {
inline const ConfigKey kRemoteConfigUrl { "remote_config", "base_url", "" };
inline const ConfigKey kDatabaseUrl { "realtime_database", "base_url", "" };
inline const ConfigKey kFileStoreUrl { "file_store", "base_url", "" };
inline const ConfigKey kTranslationsUrl { "translations", "base_url", "" };
inline const ConfigKey kTranslationsProjectId { "translations", "project_id", "" };
inline const ConfigKey kTranslationsToken { "translations", "token", "" };
inline const ConfigKey kCrashAppSecret { "crash", "app_secret", "" };
// How long the launch waits for the remote configuration before it goes on
// as after a failure (seconds).
inline const ConfigKey kRemoteConfigTimeout { "launch", "remote_config_timeout", "10" };
// Time-out of each request of the content services (seconds).
inline const ConfigKey kRequestTimeout { "remote_content", "request_timeout", "30" };
// Largest reply each content service may send, in bytes (after
// decompression); a longer one is refused as it arrives.
inline const ConfigKey kRemoteConfigMaxBytes { "remote_config", "max_body_bytes", "2097152" };
inline const ConfigKey kTranslationsMaxBytes { "translations", "max_body_bytes", "4194304" };
inline const ConfigKey kFileStoreMaxBytes { "file_store", "max_body_bytes", "1048576" };
// Largest file (a picture archive) the file store may hand over.
inline const ConfigKey kFileStoreMaxDownloadBytes { "file_store", "max_download_bytes", "134217728" };
// The app store's web address and the app's id there; the app's product
// page is <address>/app/id<id>?mt=8. Without an id (here or in the package's
// "AppstoreApplicationID") the app has no store page, and nothing links one.
inline const ConfigKey kStoreAddress { "store", "address", "https://apps.apple.com" };
inline const ConfigKey kStoreAppId { "store", "app_id", "" };
// The help page; "{language}" becomes the app's language. Empty: the
// address in the localised texts.
inline const ConfigKey kHelpUrl { "help", "url", "" };
} // namespace ShellConfig
