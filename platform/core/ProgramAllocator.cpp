// Linked into the programs only (korvo_program_allocator in CMake): mimalloc replaces malloc,
// with large (2 MiB) pages where the program asks for them. The option is set from the
// program's pre-initialisation, which runs before any library's constructor and so before the
// allocator reserves its first memory.

#include <mimalloc.h>

namespace {
void ChooseAllocatorOptions(int, char**, char**) {
#ifdef KORVO_LARGE_PAGES
    mi_option_enable(mi_option_large_os_pages);
#else
    mi_option_disable(mi_option_large_os_pages);
#endif
}
}  // namespace

[[gnu::section(".preinit_array"),
  gnu::used]] static void (*const g_pfnChooseAllocatorOptions)(int, char**, char**) = &ChooseAllocatorOptions;
