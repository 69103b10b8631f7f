// Linked into the programs only (korvo_program_allocator in CMake): mimalloc replaces malloc,
// with large (2 MiB) pages. The option is set from the program's pre-initialisation, which
// runs before any library's constructor and so before the allocator reserves its first memory.

#include <mimalloc.h>

namespace {
void AllowLargePages(int, char**, char**) { mi_option_enable(mi_option_large_os_pages); }
}  // namespace

[[gnu::section(".preinit_array"), gnu::used]] static void (*const g_pfnAllowLargePages)(int, char**,
                                                                                        char**) = &AllowLargePages;
