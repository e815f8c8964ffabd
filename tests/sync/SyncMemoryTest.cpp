// The memory a loaded sync script takes stays in step with the script's size, whatever counts it declares:
// every allocation of this program is counted, and the peak while loading is held to a bound per byte.
#include "platform/Stream.h"
#include "sync/SyncLint.h"
#include "sync/SyncLoader.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <unistd.h>

//----------------------------------------------------------------------------------------------------------
// Counting allocator: each block carries its size in front of it, so a release knows what it gives back.

namespace {

std::atomic<size_t> Current{0};
std::atomic<size_t> Peak{0};
constexpr size_t Prefix = alignof(std::max_align_t);

void* Allocate(size_t size) {
    void* block = std::malloc(size + Prefix);
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const size_t now = Current.fetch_add(size) + size;
    size_t peak = Peak.load();
    while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + Prefix;
}

void Release(void* pointer) {
    if (!pointer) return;
    void* block = static_cast<char*>(pointer) - Prefix;
    Current.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* pointer) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    Release(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    Release(pointer);
}
// std::stable_sort's buffer comes from the nothrow forms; under the address sanitizer they do not fall back
// on the ones above, so they are replaced too (else the block would come back to Release without its prefix).
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    Release(pointer);
}

namespace {

// Bytes allocated at the peak of `work`, above what was allocated before it.
size_t PeakBytesOf(const std::function<void()>& work) {
    const size_t before = Current.load();
    Peak.store(before);
    work();
    return Peak.load() - before;
}

std::string Repeat(const std::string& head, const std::string& unit, const std::string& tail, size_t bytes) {
    std::string script = head;
    while (script.size() + tail.size() < bytes)
        script += unit;
    return script + tail;
}

} // namespace

TEST(SyncScriptMemory, StaysWithinFortyBytesPerScriptByteAndSixteenMegabytes) {
    constexpr size_t Size = 2 << 20;
    const std::string channel = "*CHANNELS { *CHANNEL {\n", channelEnd = "} }\n";
    const std::string parts = "*PARTS {\n", partsEnd = "}\n";
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"dots declaring the most values",
         Repeat(channel, "*DOT { *FRAME 1 *QUANTITY 1024 }\n", channelEnd, Size)},
        {"dots setting their last value",
         Repeat(channel, "*DOT{*QUANTITY 1024 *VALUE 1024 7}", channelEnd, Size)},
        {"dots setting every value",
         Repeat(channel, "*DOT{*QUANTITY 4 *VALUE 4 1 *VALUE 3 1 *VALUE 2 1 *VALUE 1 1}", channelEnd, Size)},
        {"empty dots", Repeat(channel, "*DOT{}", channelEnd, Size)},
        {"empty channels", Repeat("*CHANNELS{", "*CHANNEL{}", "}", Size)},
        {"parts declaring the most channels",
         Repeat(parts, "*PART{*CHANNELS{*QUANTITY 1024}}", partsEnd, Size)},
        {"parts setting their last channel",
         Repeat(parts, "*PART{*CHANNELS{*QUANTITY 1024 *CHANNEL 1024 3}}", partsEnd, Size)},
        {"empty parts", Repeat(parts, "*PART{}", partsEnd, Size)},
        {"a demo-like script",
         Repeat(channel, "*DOT { *FRAME 1500 *QUANTITY 1 *VALUE 1 300 }\n",
                "} }\n" + parts +
                    "*PART { *NAME Back1 *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }\n" +
                    partsEnd,
                Size)},
    };
    // Of this process alone: other runs of the suite may share the folder.
    TScratchFolder scratch("vellum-sync-memory");
    const std::string path = scratch.Path + "/sync.nsk";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TFileStream file(path, TFileMode::Create);
            file.WriteBuffer(c.script.data(), c.script.size());
        }
        size_t channels = 0, dots = 0, parts = 0;
        const size_t peak = PeakBytesOf([&] {
            TMp3SyncTokenizer loader(path); // the demo's way: by file name
            channels = loader.GetDemo().Channels.size();
            for (const TSyncChannel& channel : loader.GetDemo().Channels)
                dots += channel.Dots.size();
            parts = loader.GetDemo().Parts.size();
        });
        EXPECT_GT(channels + dots + parts, 10000u); // the script was read
        EXPECT_LE(peak, 40 * c.script.size() + (16u << 20))
            << peak / c.script.size() << " bytes per script byte, " << dots << " dots, " << parts << " parts";
    }
    std::remove(path.c_str());
}

TEST(SyncScriptMemory, TheEditModesLintKeepsTheFirstErrorsAndCountsTheRestWithinTheSameBound) {
    // Scripts that are nearly all errors: every few bytes a finding, whose text alone outweighs the bytes
    // that caused it.
    constexpr size_t Size = 2 << 20;
    const struct {
        const char* what;
        std::string script;
        size_t errorsPerUnit;
    } cases[] = {
        {"keywords a channel does not read", Repeat("*CHANNELS{*CHANNEL{", "*PART ", "}}", Size), 1},
        {"parts without a name or an open window", Repeat("*PARTS{", "*PART{}", "}", Size), 2},
        {"dots at one time", Repeat("*CHANNELS{*CHANNEL{", "*DOT{*QUANTITY 1}", "}}", Size), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t errors = 0, kept = 0;
        const size_t peak = PeakBytesOf([&] {
            TMemoryStream stream(c.script.data(), c.script.size());
            kept = LintSyncScriptErrors(stream, 50, errors).size();
        });
        EXPECT_EQ(kept, 50u);
        EXPECT_GT(errors, c.errorsPerUnit * 100000u);
        EXPECT_LE(peak, 40 * c.script.size() + (16u << 20))
            << peak / c.script.size() << " bytes per script byte, " << errors << " errors";
    }
}

TEST(SyncLint, TheFirstErrorsAreThoseTheWholeLintListsFirst) {
    // Errors the loader meets as it reads, errors about parts and dots found after it, on lines out of
    // that order, and warnings between them.
    std::string script = "*CHANNELS { *CHANNEL {\n";
    for (int i = 0; i < 40; ++i) {
        script += "*DOT { *FRAME " + std::to_string(100 - i) + " *QUANTITY 1 }\n";   // each before the last
        if (i % 7 == 0) script += "*DOT { *QUANTITY 5000 *VALUE 1 1 *FRAME 200 }\n"; // a warning
        if (i % 5 == 0) script += "*PART\n"; // not read inside a channel
    }
    script += "} }\n*PARTS {\n";
    for (int i = 0; i < 30; ++i)
        script +=
            i % 3 ? "*PART { *NAME Back1 *START 0 *STOP 10 }\n" : "*PART { *NAME Back9 *STOP 5 } *VALUE\n";
    script += "}\n";

    TMemoryStream whole(script.data(), script.size());
    std::vector<TSyncFinding> expected;
    for (const TSyncFinding& finding : LintSyncScript(whole))
        if (finding.Error) expected.push_back(finding);
    ASSERT_GT(expected.size(), 60u);
    for (size_t keep : {size_t{0}, size_t{1}, size_t{7}, size_t{50}, expected.size() + 5}) {
        SCOPED_TRACE(keep);
        TMemoryStream stream(script.data(), script.size());
        size_t count = 0;
        const std::vector<TSyncFinding> first = LintSyncScriptErrors(stream, keep, count);
        EXPECT_EQ(count, expected.size());
        ASSERT_EQ(first.size(), std::min(keep, expected.size()));
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].Line, expected[i].Line) << i;
            EXPECT_EQ(first[i].Text, expected[i].Text) << i;
        }
    }
}
