// Linked into the programs only (korvo_program_allocator in CMake): mimalloc replaces malloc,
// and large pages are allowed from here on (what was reserved before stays in small pages).

#include <mimalloc.h>

namespace {
[[maybe_unused]] const bool g_bLargePages = [] {
    mi_option_enable(mi_option_large_os_pages);
    return true;
}();
}  // namespace
