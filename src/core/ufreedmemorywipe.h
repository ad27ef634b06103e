// The editor, Qt's text layout and the libraries below them copy note text into memory of their own and free
// it unwiped: every key press lays the line out in a UTF-16 copy, every PDF page in several. These two calls
// see to it that such copies do not outlive a lock in the heap's free blocks.
#pragma once

// From now on the heap overwrites every block as it is freed, for the life of the process. A user's own
// MALLOC_PERTURB_ setting is left as it is. Costs a fill of each block allocated and freed; blocks big enough
// to have pages of their own go back to the system and are not filled.
void WipeFreedHeapBlocks();

// Overwrites what the heap does not: the freed small blocks the calling thread's allocator cache keeps as they
// were, for reuse. Then hands free pages back to the system. For the lock, once the window has let go.
void WipeThreadHeapCache();

// Hands the heap's free pages back to the system, wherever they lie in it. For a program about to need much
// memory right after freeing much: the freed blocks are of sizes the coming large buffers do not reuse.
void GiveFreeHeapPagesBack();
