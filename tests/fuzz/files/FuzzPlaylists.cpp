// Fuzz entry: the PLS and M3U line readers on the same bytes, and the items they make.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/Playlist.h"
#include "tests/fuzz/FuzzSupport.h"

// Reads the same bytes twice, as PLS and then as M3U, and takes each reading through entries,
// items and a fresh tree. A count that disagrees aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CString name = korvo_fuzz::WriteInput("playlist", data, size);
    static const CExtensionArray extensions = [] {
        CExtensionArray table;
        table.LoadDefaults();
        return table;
    }();
    for (BOOL pls : {TRUE, FALSE}) {
        CStringArray locations, titles;
        if (!ReadPlaylistEntries(name, pls, locations, titles)) std::abort();
        CMediaArray items;
        MakePlaylistItems(locations, titles, u"Imported Media", extensions, items);
        // Entries may be dropped on the way, but none may be invented.
        if (items.GetSize() > locations.GetSize()) std::abort();
        CContentsTree tree;
        if (AddPlaylistItems(tree, items, u"Imported Media") != items.GetSize()) std::abort();
        // The items share one topic name, so a non-empty list gives exactly one topic.
        if (items.GetSize() > 0 && tree.m_Topics.GetSize() != 1) std::abort();
    }
    return 0;
}
