// The C library's allocator, set for the way the GL driver allocates.
#pragma once

// Keeps large freed blocks in the heap for the next allocation instead of handing them back to the system:
// the software GL driver allocates and frees buffers of hundreds of kilobytes every draw, and memory the
// system hands out afresh costs a page fault for every page touched (in the quills, 160 to 350 a frame).
// Called first thing in main: set later (after the window, the GL driver and the music's decoding thread
// have started), the faults stay. Does nothing where the allocator has no such setting.
void KeepLargeBlocksInHeap();
