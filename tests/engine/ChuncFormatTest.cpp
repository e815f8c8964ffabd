// Chunk framing: header values, patched sizes, nesting and the stream-less chuncer.
#include "engine/ChuncFormat.h"
#include "platform/Stream.h"

#include "tests/engine/GeometryBytes.h"

#include <gtest/gtest.h>

// Writes chunks into a memory stream and checks the four header words that frame them. BeginChunk
// puts the header at the current position, the content follows through the stream itself, and
// EndChunk goes back to fill in the size, then returns behind the content. The size includes the
// 16-byte header, so 20 bytes of content give 36, and a chunk begun at 100 ends at 136.
TEST(ChuncFormat, ChunkAtAnOffsetHoldsItsSizeAndLeavesThePositionAfterTheContent) {
    TMemoryStream stream;
    const std::vector<uint8_t> lead(100, 0xAA), content(20, 0x55);
    stream.WriteBuffer(lead.data(), lead.size());

    TMasterChuncer chuncer(&stream);
    chuncer.BeginChunk(2, 3, 0);
    stream.WriteBuffer(content.data(), content.size());
    chuncer.EndChunk();

    EXPECT_EQ(stream.GetPosition(), 136);
    const auto& bytes = stream.GetBytes();
    ASSERT_EQ(bytes.size(), 136u);
    EXPECT_EQ(WordAt(bytes, 100), 36);
    EXPECT_EQ(WordAt(bytes, 104), 2);
    EXPECT_EQ(WordAt(bytes, 108), 3);
    EXPECT_EQ(WordAt(bytes, 112), 0);
    EXPECT_EQ(bytes[99], 0xAA);  // nothing before the chunk touched
    EXPECT_EQ(bytes[116], 0x55); // content right behind the header
    EXPECT_EQ(chuncer.ChunkStart, 100);
}

// The inner chunks are closed before the outer one, whose size becomes 16 + 5 + 2 * 24 = 69. They
// start at 21 and 45.
TEST(ChuncFormat, OuterChunkCountsCompleteInnerChunks) {
    TMemoryStream stream;
    TMasterChuncer outer(&stream);
    outer.BeginChunk(2, 4, 0);
    stream.WriteBuffer("abcde", 5);
    for (int i = 0; i < 2; ++i) {
        TMasterChuncer inner(&stream);
        inner.BeginChunk(2, 3, 7);
        stream.WriteBuffer("12345678", 8);
        inner.EndChunk();
    }
    outer.EndChunk();

    const auto& bytes = stream.GetBytes();
    ASSERT_EQ(bytes.size(), 16u + 5 + 2 * 24);
    EXPECT_EQ(WordAt(bytes, 0), 69);
    EXPECT_EQ(WordAt(bytes, 8), 4);
    for (size_t at : {21u, 45u}) {
        EXPECT_EQ(WordAt(bytes, at), 24);
        EXPECT_EQ(WordAt(bytes, at + 8), 3);
        EXPECT_EQ(WordAt(bytes, at + 12), 7);
    }
    EXPECT_EQ(stream.GetPosition(), 69);
}

// Without a stream both calls do nothing, and even the header keeps its zeros instead of taking
// group 2.
TEST(ChuncFormat, ChuncerWithoutStreamWritesNothing) {
    TMemoryStream stream;
    TMasterChuncer chuncer;
    chuncer.BeginChunk(2, 3, 0);
    stream.WriteBuffer("xyz", 3);
    chuncer.EndChunk();
    EXPECT_EQ(stream.GetBytes().size(), 3u);
    EXPECT_EQ(chuncer.Header.ChunkSize, 0);
    EXPECT_EQ(chuncer.Header.Group, 0);
}
