/*
 * Walks the COM creation steps by hand, from library to class factory to object to filter
 * interface, stopping at the first failure with its error code.
 */
#include "playback/FilterLoader.h"

#include "platform/dshow/Module.h"

HRESULT CreateObjectFromPath(CString strPath, const CLSID& clsid, IBaseFilter** ppFilter) {
    if (!ppFilter) return E_POINTER;
    HMODULE hModule = AfxLoadLibrary(strPath);
    if (!hModule) return HRESULT_FROM_WIN32(GetLastError());
    auto fnGetClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(hModule, "DllGetClassObject"));
    if (!fnGetClassObject) return HRESULT_FROM_WIN32(GetLastError());

    IClassFactory* pFactory = nullptr;
    HRESULT hr = fnGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&pFactory));
    if (FAILED(hr)) return hr;
    IUnknown* pUnk = nullptr;
    hr = pFactory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&pUnk));
    // Released before the result is checked, so a failed CreateInstance leaves no factory
    // reference behind.
    pFactory->Release();
    if (FAILED(hr)) return hr;
    IBaseFilter* pFilter = nullptr;
    hr = pUnk->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&pFilter));
    // A successful query took its own reference, which passes to the caller; after a failed one
    // this drops the last reference held here.
    pUnk->Release();
    if (FAILED(hr)) return hr;
    *ppFilter = pFilter;
    return S_OK;
}
