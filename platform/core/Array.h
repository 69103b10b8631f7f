/*
 * Wraps std::vector in index-based operations with signed indexes. Element access by index goes
 * through Check, so a bad index throws std::out_of_range, while GetData, the iterators and vec()
 * reach the storage without that check. The named classes at the end fix the element type, and the
 * integer ones pass values by copy.
 */
#pragma once
// CArray family: owning arrays of values with the class library's index-based operations.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/String.h"

using INT_PTR = std::intptr_t;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray(CArray&&) noexcept = default;
    CArray& operator=(const CArray&) = default;
    CArray& operator=(CArray&&) noexcept = default;
    virtual ~CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_v.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_v.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Elements added by growing are value-initialised, so numbers start at 0; a negative size
    // empties the array.
    void SetSize(INT_PTR n) { m_v.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    // Keeps the allocated capacity for reuse; FreeExtra asks for it to be released.
    void RemoveAll() { m_v.clear(); }
    void FreeExtra() { m_v.shrink_to_fit(); }

    const TYPE& GetAt(INT_PTR i) const { return m_v.at(Check(i)); }
    TYPE& GetAt(INT_PTR i) { return m_v.at(Check(i)); }
    TYPE& ElementAt(INT_PTR i) { return m_v.at(Check(i)); }
    void SetAt(INT_PTR i, ARG_TYPE v) { m_v.at(Check(i)) = v; }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }
    const TYPE* GetData() const { return m_v.data(); }
    TYPE* GetData() { return m_v.data(); }

    INT_PTR Add(ARG_TYPE v) {
        m_v.push_back(v);
        return GetSize() - 1;
    }
    /// Grows the array when i is past the end, as the class library does.
    void SetAtGrow(INT_PTR i, ARG_TYPE v) {
        // SetAtGrow(4, v) on 2 elements makes 5, with 2 and 3 value-initialised. A negative index
        // does not grow the array and throws in SetAt.
        if (i >= GetSize()) SetSize(i + 1);
        SetAt(i, v);
    }
    void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1) {
        if (i < 0) throw std::out_of_range("CArray::InsertAt");
        // Inserting at 5 into 2 elements first grows the array to 5, so v lands at index 5.
        if (i > GetSize()) SetSize(i);
        m_v.insert(m_v.begin() + i, static_cast<size_t>(count), v);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        // The whole range is checked before anything is erased, so a refused call changes nothing.
        if (i < 0 || count < 0 || i + count > GetSize()) throw std::out_of_range("CArray::RemoveAt");
        m_v.erase(m_v.begin() + i, m_v.begin() + i + count);
    }
    INT_PTR Append(const CArray& other) {
        INT_PTR first = GetSize();
        m_v.insert(m_v.end(), other.m_v.begin(), other.m_v.end());
        return first;
    }
    void Copy(const CArray& other) {
        if (this != &other) m_v = other.m_v;
    }

    // Standard iteration for our own code and tests.
    auto begin() { return m_v.begin(); }
    auto end() { return m_v.end(); }
    auto begin() const { return m_v.begin(); }
    auto end() const { return m_v.end(); }
    std::vector<TYPE>& vec() { return m_v; }
    const std::vector<TYPE>& vec() const { return m_v; }

private:
    size_t Check(INT_PTR i) const {
        // Negative indexes are caught before the cast, which would turn them into huge unsigned
        // values.
        if (i < 0 || i >= GetSize()) throw std::out_of_range("CArray index out of range");
        return static_cast<size_t>(i);
    }
    std::vector<TYPE> m_v;
};

class CStringArray : public CArray<CString, const CString&> {
public:
    using CArray::CArray;
};
class CWordArray : public CArray<WORD, WORD> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CByteArray : public CArray<BYTE, BYTE> {};
