// glibc gives each thread that allocates while another holds the heap an arena of its own, grown in small steps
// of a few pages, each with its own system calls. A notebook of a million entries read on a worker then took
// four times as long as the same read on the main thread. The window's threads mostly take turns (the window
// waits while a worker reads, encrypts or copies), so one shared heap costs them little.
#pragma once

// Call first in main, before any thread starts: every thread allocates from the main heap from then on. Left
// alone when the user chose a number of arenas (MALLOC_ARENA_MAX, or glibc.malloc.arena_max in GLIBC_TUNABLES).
void UseOneHeapArena();
