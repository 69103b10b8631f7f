#pragma once
// COM's basic vocabulary on Linux: HRESULT values, GUIDs, IUnknown with reference counting,
// task memory and BSTR. Plain C++ with no GStreamer, so any layer may include it.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/Types.h"

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using REFERENCE_TIME = LONGLONG;
using LONG_PTR = std::intptr_t;
using OLECHAR = char16_t;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT MakeHresult(std::uint32_t v) { return static_cast<HRESULT>(v); }
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
constexpr HRESULT E_ABORT = MakeHresult(0x80004004);
constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154);
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeHresult(0x80040200);
constexpr HRESULT VFW_E_NOT_CONNECTED = MakeHresult(0x80040209);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeHresult(0x80040204);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeHresult(0x80040207);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = MakeHresult(0x8004025F);
constexpr HRESULT VFW_E_CANNOT_CONNECT = MakeHresult(0x80040217);
constexpr HRESULT VFW_E_CANNOT_RENDER = MakeHresult(0x80040218);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeHresult(0x8004022A);
constexpr HRESULT VFW_E_WRONG_STATE = MakeHresult(0x80040227);
constexpr HRESULT VFW_E_NOT_FOUND = MakeHresult(0x80040216);
constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = MakeHresult(0x80040240);
constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = MakeHresult(0x80040256);
constexpr HRESULT VFW_S_STATE_INTERMEDIATE = MakeHresult(0x00040237);

constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

/// The standard rule: 0 or below unchanged, else the low 16 bits with facility Win32 and the
/// failure bit.
constexpr HRESULT HRESULT_FROM_WIN32(std::int64_t x) {
    return x <= 0 ? static_cast<HRESULT>(x)
                  : MakeHresult((static_cast<std::uint32_t>(x) & 0x0000FFFF) | (7u << 16) | 0x80000000u);
}

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
    constexpr bool operator==(const GUID& o) const {
        if (Data1 != o.Data1 || Data2 != o.Data2 || Data3 != o.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (Data4[i] != o.Data4[i]) return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

/// The module entry point every filter file exports.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID, REFIID, void**);

/// A reference count for one object; the object deletes itself at zero.
class CRefCount {
public:
    ULONG Add() { return ++m_count; }
    ULONG Drop() { return --m_count; }
    ULONG Get() const { return m_count.load(); }

private:
    std::atomic<ULONG> m_count{1};
};

/// AddRef and Release for an object implementing Interfaces that deletes itself when the last
/// reference goes; the class answers QueryInterface itself.
template <class... Interfaces>
class CRefCounted : public Interfaces... {
public:
    ULONG AddRef() override { return m_ref.Add(); }
    ULONG Release() override {
        ULONG n = m_ref.Drop();
        if (n == 0) delete this;
        return n;
    }

protected:
    CRefCounted() = default;
    virtual ~CRefCounted() = default;
    CRefCount m_ref;
};

/// The whole IUnknown of an object with one interface: it answers IID_IUnknown and Iid.
template <class Interface, IID Iid>
class CSingleInterfaceUnknown : public CRefCounted<Interface> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == Iid) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
};

/// Next, Skip and Reset of an enumerator over a fixed list of objects (the IEnumPins shape):
/// each one Next hands out gets a reference. Keeping the listed objects alive, and Clone, are
/// the derived class's.
template <class IEnum, IID Iid, class Item, class Stored = Item>
class CEnumInterfaces : public CSingleInterfaceUnknown<IEnum, Iid> {
public:
    HRESULT Next(ULONG c, Item** pp, ULONG* pFetched) override {
        if (!pp) return E_POINTER;
        ULONG fetched = 0;
        while (fetched < c && m_pos < m_items.size()) {
            Item* p = m_items[m_pos++];
            p->AddRef();
            pp[fetched++] = p;
        }
        if (pFetched) *pFetched = fetched;
        return fetched == c ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG c) override {
        m_pos += c;
        return m_pos <= m_items.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        m_pos = 0;
        return S_OK;
    }

protected:
    CEnumInterfaces(std::vector<Stored*> items, std::size_t pos) : m_items(std::move(items)), m_pos(pos) {}
    std::vector<Stored*> m_items;
    std::size_t m_pos;
};

/// Adds interfaces to Impl, a class that already implements IUnknown: their IUnknown methods
/// are Impl's, so the object keeps one reference count and one QueryInterface.
template <class Impl, class... Extra>
class CWithInterfaces : public Impl, public Extra... {
public:
    using Impl::Impl;
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Impl::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return Impl::AddRef(); }
    ULONG Release() override { return Impl::Release(); }
};

inline void* CoTaskMemAlloc(std::size_t n) { return std::malloc(n ? n : 1); }
inline void CoTaskMemFree(void* p) { std::free(p); }

/// Length-prefixed UTF-16 string; null is the empty string.
BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
/// The system's object registry: only the Filter Graph Manager is registered here.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* pUnkOuter, DWORD context, REFIID riid, void** ppv);

/// Releases and clears an interface pointer.
template <class T>
void SafeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}
