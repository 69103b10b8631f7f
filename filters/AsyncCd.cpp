// AsyncCd.ax: the audio-CD track source. The module loads and answers for its class identifier;
// the source itself comes with disc playback.

#include "filters/FilterIds.h"

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    (void)clsid;
    (void)riid;
    return CLASS_E_CLASSNOTAVAILABLE;
}
