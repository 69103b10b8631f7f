#include "net/NetSettings.h"

#include <mutex>

#include "platform/core/Settings.h"

void RegisterNetDefaults() {
    static std::once_flag once;
    std::call_once(once, [] {
        CKorvoSettings::SetDefault(kSettingRbEntryUrl, u"https://all.api.radio-browser.info");
        CKorvoSettings::SetDefault(kSettingRbApiDomain, u"api.radio-browser.info");
        CKorvoSettings::SetDefault(kSettingDownloadServer, u"https://korvo.example.org");
        CKorvoSettings::SetDefault(kSettingWebAddress, u"https://korvo.example.org/");
        CKorvoSettings::SetDefault(kSettingCaBundle, u"");
    });
}
