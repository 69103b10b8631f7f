/*
 * Implements BSTR strings, no-op COM start-up and a class lookup by direct CLSID comparison. A
 * BSTR points just past a four-byte length in its malloc block, so freeing and measuring both step
 * back one 32-bit word; a plain OLECHAR pointer must not be passed to them.
 */
#include "platform/dshow/ComBase.h"

#include "platform/dshow/DShow.h"
#include "platform/dshow/Dvd.h"
#include "platform/dshow/FilterGraph.h"

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    std::uint32_t n = 0;
    while (text[n]) ++n;
    auto* block = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) + (n + 1) * sizeof(OLECHAR)));
    if (!block) return nullptr;
    // The length counts bytes without the terminator: "ab" stores 4 in a block of 4 + 6 = 10
    // bytes.
    block[0] = n * sizeof(OLECHAR);
    auto* s = reinterpret_cast<OLECHAR*>(block + 1);
    std::memcpy(s, text, (n + 1) * sizeof(OLECHAR));
    return s;
}

void SysFreeString(BSTR text) {
    if (text) std::free(reinterpret_cast<std::uint32_t*>(text) - 1);
}

UINT SysStringLen(BSTR text) { return text ? reinterpret_cast<std::uint32_t*>(text)[-1] / sizeof(OLECHAR) : 0; }

HRESULT CoInitialize(void*) { return S_OK; }
HRESULT CoInitializeEx(void*, DWORD) { return S_OK; }
void CoUninitialize() {}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* pUnkOuter, DWORD, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    if (clsid == CLSID_FilterGraph) return CreateFilterGraph(riid, ppv);
    if (clsid == CLSID_DVDNavigator) return CreateDvdNavigator(riid, ppv);
    return REGDB_E_CLASSNOTREG;
}
