#pragma once
// The internet services the program talks to, as settings (korvo.conf) with built-in
// defaults, so that tests and users can point them elsewhere.

#include <string>

// Base URL of the Radio Browser entry host; the server list is this + "/json/servers".
inline constexpr const char* kSettingRbEntryUrl = "rb_entry_url";
// Common domain suffix of every Radio Browser mirror host name.
inline constexpr const char* kSettingRbApiDomain = "rb_api_domain";
// Base URL of the project's download server (version file and statistics).
inline constexpr const char* kSettingDownloadServer = "download_server";
// The project's web address, shown when a newer version exists.
inline constexpr const char* kSettingWebAddress = "web_address";
// A CA file that replaces the shipped bundle (empty: Curl_Local/bin of the start-up folder).
inline constexpr const char* kSettingCaBundle = "ca_bundle";

// Seconds a connection may take to be made (15).
inline constexpr const char* kSettingConnectTimeout = "net_connect_timeout";
// Seconds below 1 byte per second after which a transfer is given up (30).
inline constexpr const char* kSettingLowSpeedTime = "net_low_speed_time";
// Redirects a transfer follows at most (10).
inline constexpr const char* kSettingMaxRedirects = "net_max_redirects";
// Largest station list the update downloads, in bytes (512 MiB).
inline constexpr const char* kSettingStationListMaxBytes = "station_list_max_bytes";

/// "Korvo/MAJOR.MINOR.PATCH": how the program names itself to the services it asks.
std::string NetUserAgent();

/// A numeric setting: its value when it is a whole number from 0 to nMax, else nDefault.
long long GetNetNumber(const char* key, long long nDefault, long long nMax);

/// Registers the defaults of the keys above (idempotent; also done at start-up by the
/// downloader's translation unit).
void RegisterNetDefaults();
