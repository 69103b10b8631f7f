#pragma once
// A hash index from texts to positions in an array that the caller keeps: the index stores only
// hashes and positions, and the caller says whether the entry at a position is the one sought.
// Open addressing in one block of slots keeps the look-ups of the index steps cheap.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

/// A hash of the text's UTF-16 units; seed chains several texts into one key.
inline uint64_t HashText(std::u16string_view s, uint64_t seed = 0) {
    uint64_t h = seed ^ (0x9E3779B97F4A7C15ull * (s.size() + 1));
    size_t i = 0;
    for (; i + 4 <= s.size(); i += 4) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, sizeof w);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    uint64_t w = 0;
    for (; i < s.size(); ++i) w = (w << 16) | s[i];
    h = (h ^ w) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

class CTextIndex {
public:
    /// Empties the index.
    void Clear() {
        m_slots.clear();
        m_nCount = 0;
    }
    /// The position whose entry has this hash and satisfies same(position), or -1.
    template <class Same>
    INT_PTR Find(uint64_t hash, Same same) const {
        if (m_slots.empty()) return -1;
        const auto h = static_cast<uint32_t>(hash);
        for (size_t i = h & Mask();; i = (i + 1) & Mask()) {
            const Slot& s = m_slots[i];
            if (s.position < 0) return -1;
            if (s.hash == h && same(s.position)) return s.position;
        }
    }
    /// Adds a position under its hash (the caller has checked it is not there yet).
    void Add(uint64_t hash, INT_PTR position) {
        if ((m_nCount + 1) * 2 > m_slots.size()) Grow();
        Put(static_cast<uint32_t>(hash), position);
        ++m_nCount;
    }

private:
    // The low half of the hash, which also chooses the slot, and the position: small enough
    // that the slots of some thousands of entries stay in cache.
    struct Slot {
        uint32_t hash = 0;
        int32_t position = -1;  // -1: free
    };
    size_t Mask() const { return m_slots.size() - 1; }
    void Put(uint32_t hash, INT_PTR position) {
        size_t i = hash & Mask();
        while (m_slots[i].position >= 0) i = (i + 1) & Mask();
        m_slots[i] = Slot{hash, static_cast<int32_t>(position)};
    }
    void Grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot());
        for (const Slot& s : old)
            if (s.position >= 0) Put(s.hash, s.position);
    }

    std::vector<Slot> m_slots;
    size_t m_nCount = 0;
};
