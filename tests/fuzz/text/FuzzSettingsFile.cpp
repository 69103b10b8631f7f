// korvo.conf on arbitrary bytes: no crash, and the numeric download limits stay in range
// whatever the file says.

#include "net/NetSettings.h"
#include "platform/core/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

// Loads the bytes into a local settings object and into the global instance, then checks three
// network limits against their bounds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilenceMessageBoxes();
    CString input = WriteInput("conf", data, size);
    CKorvoSettings settings;
    settings.Load(input);
    CKorvoSettings& global = CKorvoSettings::Instance();
    // The instance outlives one input, so it is cleared before the load and again at the end;
    // otherwise values of one input could reach the next.
    global.Clear();
    global.Load(input);
    const long long timeout = GetNetNumber(kSettingConnectTimeout, 15, 3600);
    const long long redirects = GetNetNumber(kSettingMaxRedirects, 10, 1000);
    const long long maxBytes = GetNetNumber(kSettingStationListMaxBytes, 536870912, 0xFFFFFFFFll);
    // The bounds repeat the last argument of the matching GetNetNumber call; change both together.
    Check(timeout >= 0 && timeout <= 3600, "connect timeout out of range");
    Check(redirects >= 0 && redirects <= 1000, "redirects out of range");
    Check(maxBytes >= 0 && maxBytes <= 0xFFFFFFFFll, "station list limit out of range");
    global.Clear();
    return 0;
}
