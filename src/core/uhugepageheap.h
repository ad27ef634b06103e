// A program that builds a tree of a million entries spends much of its time in page faults, one per 4 KiB of the
// heap as it grows. glibc can put its heap on transparent huge pages (2 MiB, one fault each), but only when told
// so in the environment before the program starts: this restarts the program once with that setting.
#pragma once

// Call first in main, before any thread starts. Returns at once when there is nothing to do (worthIt false, huge
// pages off or always on, the setting already there, the program run under a tool that stands in for it);
// otherwise starts the program again in place, with the same arguments, and does not return. A restart costs
// about as long as starting the program: worth it for a large notebook only. In the restarted program it puts
// the environment back as it was, so that the programs this one starts get it unchanged.
void RestartWithHugePageHeap(char** argv, bool worthIt);

// Whether one of the arguments names a file of at least bytes: a notebook large enough for a restart to pay.
[[nodiscard]] bool NamesALargeFile(char** argv, unsigned long long bytes);
