// Linked into every program and test (korvo_program_allocator in CMake), so that all of them
// allocate alike. The options are set from the program's pre-initialisation, which runs before
// any library's constructor and so before the allocator reserves its first memory.

#ifdef KORVO_WITH_MIMALLOC
#include <mimalloc.h>
#else
#include <malloc.h>
#endif

namespace {
void ChooseAllocatorOptions(int, char**, char**) {
#ifdef KORVO_WITH_MIMALLOC
    // Small pages: with 2 MiB pages each thread's heap faulted in whole pages, and exports of
    // big libraries took several times as long in some runs.
    mi_option_disable(mi_option_large_os_pages);
#else
    // Picture buffers are mapped and go back to the system when freed; glibc's sliding
    // threshold would otherwise move them onto heaps that only grow.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
}  // namespace

[[gnu::section(".preinit_array"),
  gnu::used]] static void (*const g_pfnChooseAllocatorOptions)(int, char**, char**) = &ChooseAllocatorOptions;
