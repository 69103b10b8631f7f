/*
 * Registers the defaults of the network settings and reads numbers from them; GetNetNumber
 * registers first, so a default is in place however early it is called.
 */
#include "net/NetSettings.h"

#include <mutex>
#include <string>

#include "KorvoVersion.h"
#include "platform/core/Settings.h"

std::string NetUserAgent() {
    return "Korvo/" + std::to_string(KORVO_VERSION_MAJOR) + "." + std::to_string(KORVO_VERSION_MINOR) + "." +
           std::to_string(KORVO_VERSION_PATCH);
}

void RegisterNetDefaults() {
    static std::once_flag once;
    // Concurrent first callers wait here until the defaults are complete, and later calls do
    // nothing.
    std::call_once(once, [] {
        CKorvoSettings::SetDefault(kSettingRbEntryUrl, u"https://all.api.radio-browser.info");
        CKorvoSettings::SetDefault(kSettingRbApiDomain, u"api.radio-browser.info");
        CKorvoSettings::SetDefault(kSettingDownloadServer, u"https://korvo.example.org");
        CKorvoSettings::SetDefault(kSettingWebAddress, u"https://korvo.example.org/");
        CKorvoSettings::SetDefault(kSettingCaBundle, u"");
        CKorvoSettings::SetDefault(kSettingConnectTimeout, u"15");
        CKorvoSettings::SetDefault(kSettingLowSpeedTime, u"30");
        CKorvoSettings::SetDefault(kSettingMaxRedirects, u"10");
        CKorvoSettings::SetDefault(kSettingStationListMaxBytes, u"536870912");
    });
}

long long GetNetNumber(const char* key, long long nDefault, long long nMax) {
    RegisterNetDefaults();
    std::string text = CKorvoSettings::Instance().Get(key).ToUtf8();
    // Eighteen digits at most stay below the long long limit of about 9.2e18, so the sum below
    // cannot overflow.
    if (text.empty() || text.size() > 18) return nDefault;
    long long n = 0;
    for (char c : text) {
        // A sign, a blank or a decimal point rejects the whole text: "15s" gives nDefault, not 15.
        if (c < '0' || c > '9') return nDefault;
        n = n * 10 + (c - '0');
    }
    return n <= nMax ? n : nDefault;
}
