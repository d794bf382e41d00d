#pragma once

#include "AppConfig.h"

#include <QString>

// Where one backend account lives: application id, client key and the REST
// address (".../parse" style, without a trailing slash).
struct ParseConfiguration
{
    QString applicationId;
    QString clientKey;
    QString serverUrl;
    bool isComplete() const
    {
        return !applicationId.isEmpty() && !clientKey.isEmpty() && !serverUrl.isEmpty();
    }
    bool operator==(const ParseConfiguration &other) const = default;

    // The live account (every account operation) and the second account
    // (help texts only), from pinlore.conf / PINLORE_BACKEND_* settings.
    static ParseConfiguration liveAccount();
    static ParseConfiguration contentAccount();
};

// The settings of the two backend accounts. The repository holds
// placeholders only; the real values come from pinlore.conf or the
// environment (the run script points the live account at the loopback
// backend it starts).
namespace ParseSettings {
inline const ConfigKey kApplicationId { "backend", "application_id", "PLACEHOLDER_APPLICATION_ID" };
inline const ConfigKey kClientKey { "backend", "client_key", "PLACEHOLDER_CLIENT_KEY" };
inline const ConfigKey kServerUrl { "backend", "server_url",
    "https://parse.example.invalid/tarnwick-account" };
inline const ConfigKey kContentApplicationId { "backend_content", "application_id",
    "PLACEHOLDER_APPLICATION_ID" };
inline const ConfigKey kContentClientKey { "backend_content", "client_key", "PLACEHOLDER_CLIENT_KEY" };
// The second account is a hosted service; its address is a setting too.
inline const ConfigKey kContentServerUrl { "backend_content", "server_url",
    "https://parse-content.example.invalid/parse" };
// Only for importing the packaged help texts into the second account; never
// logged. Empty: the import refuses to run.
inline const ConfigKey kContentAdministrativeKey { "backend_content", "administrative_key", "" };
// Seconds one request may take before it counts as failed.
inline const ConfigKey kTimeoutSeconds { "backend", "timeout_seconds", "60" };
// Largest reply accepted, in bytes (after decompression).
inline const ConfigKey kMaxBodyBytes { "backend", "max_body_bytes", "4194304" };
// Seconds a request keeps trying a backend on this machine that takes no
// connections (one that is still starting: the run command starts the app
// before its backend answers); 0 fails at once.
inline const ConfigKey kConnectWaitSeconds { "backend", "connect_wait_seconds", "0" };
} // namespace ParseSettings
