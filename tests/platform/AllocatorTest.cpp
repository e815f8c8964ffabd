// The allocator's setting: a large block comes from the heap, and its pages stay there once it is freed.
#include "platform/Allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VELLUM_OWN_ALLOCATOR 1 // the sanitizer's allocator replaces the C library's
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLUM_OWN_ALLOCATOR 1
#endif
#endif

TEST(Allocator, LargeBlocksComeFromTheHeapAndStayThereWhenFreed) {
#if !defined(__GLIBC__) || defined(VELLUM_OWN_ALLOCATOR)
    GTEST_SKIP() << "only glibc's own allocator has the setting";
#else
    KeepLargeBlocksInHeap();
    constexpr size_t kBytes = 8u << 20; // far above glibc's default bound of 128 KB
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(kBytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBytes);
    EXPECT_EQ(mallinfo2().hblks, before.hblks) << "the block was mapped by itself";
    std::free(block);
    EXPECT_GE(mallinfo2().arena, before.arena + kBytes) << "the freed block's pages went back to the system";
#endif
}
