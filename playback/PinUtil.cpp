/*
 * Looks through a filter's pins for one to connect, either by direction and media type or by
 * direction and position. Pins that do not match are released on the way, and the reference to the
 * one found passes to the caller.
 */
#include "playback/PinUtil.h"

BOOL PinHasMajorType(IPin* pPin, const GUID& majorType, PIN_DIRECTION dir) {
    IEnumMediaTypes* pEnum = nullptr;
    int nFetched = 0;
    BOOL bFound = FALSE;
    if (pPin && SUCCEEDED(pPin->EnumMediaTypes(&pEnum)) && pEnum) {
        AM_MEDIA_TYPE* pmt = nullptr;
        while (!bFound && pEnum->Next(1, &pmt, nullptr) == S_OK) {
            ++nFetched;
            if (pmt->majortype == majorType) bFound = TRUE;
            // Next hands over an allocated media type each time, so it is freed whether it matched
            // or not.
            DeleteMediaType(pmt);
        }
        pEnum->Release();
        if (bFound) return TRUE;
        // A pin that listed types, none of them the right one, is refused here; the rule below is
        // only for pins that listed nothing.
        if (nFetched > 0) return FALSE;
    }
    return dir == PINDIR_INPUT ? TRUE : FALSE;
}

HRESULT GetPin(IBaseFilter* pFilter, PIN_DIRECTION dir, const GUID& majorType, IPin** ppPin) {
    if (!pFilter || !ppPin) return E_POINTER;
    *ppPin = nullptr;
    IEnumPins* pEnum = nullptr;
    if (FAILED(pFilter->EnumPins(&pEnum)) || !pEnum) return E_FAIL;
    IPin* pPin = nullptr;
    while (pEnum->Next(1, &pPin, nullptr) == S_OK) {
        PIN_DIRECTION thisDir;
        // A pin that cannot tell its direction ends the whole search here, while GetPin2 passes
        // over it.
        if (FAILED(pPin->QueryDirection(&thisDir))) {
            pPin->Release();
            pEnum->Release();
            return E_UNEXPECTED;
        }
        if (thisDir == dir && PinHasMajorType(pPin, majorType, dir)) {
            *ppPin = pPin;
            pEnum->Release();
            return S_OK;
        }
        pPin->Release();
    }
    pEnum->Release();
    return E_FAIL;
}

HRESULT GetPin2(IBaseFilter* pFilter, PIN_DIRECTION dir, int nIndex, IPin** ppPin) {
    if (!pFilter) return E_POINTER;
    if (!ppPin) return E_POINTER;
    IEnumPins* pEnum = nullptr;
    HRESULT hr = pFilter->EnumPins(&pEnum);
    if (FAILED(hr)) return hr;
    IPin* pPin = nullptr;
    while (pEnum->Next(1, &pPin, nullptr) == S_OK) {
        PIN_DIRECTION thisDir;
        if (SUCCEEDED(pPin->QueryDirection(&thisDir)) && thisDir == dir) {
            if (nIndex == 0) {
                *ppPin = pPin;
                pEnum->Release();
                return S_OK;
            }
            // Only pins of the wanted direction count: with pins in, out, in, index 1 for inputs
            // gives the third pin.
            --nIndex;
        }
        pPin->Release();
    }
    pEnum->Release();
    return E_FAIL;
}
