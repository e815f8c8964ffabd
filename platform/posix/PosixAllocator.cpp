// The allocator's settings: glibc's mapping and trim thresholds; other C libraries keep their own ways.
#include "platform/Allocator.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepLargeBlocksInHeap() {
#if defined(__GLIBC__)
    // 32 MB is as high as glibc lets the mapping threshold go; the heap's top is kept up to twice that.
    constexpr int kBlockBytes = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kBlockBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kBlockBytes);
#endif
}
