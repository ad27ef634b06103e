/*
 * Caps glibc's heap at one arena; with any other C library it does nothing.
 */
#include "core/uheaparenas.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void UseOneHeapArena() {
#if defined(__GLIBC__)
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // Any arena_max tunable, whatever its value, counts as the user's own choice.
    if (std::getenv("MALLOC_ARENA_MAX") != nullptr ||
        (tunables != nullptr && std::strstr(tunables, "glibc.malloc.arena_max") != nullptr))
        return;
    mallopt(M_ARENA_MAX, 1);
#endif
}
