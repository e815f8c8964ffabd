// Chunk writer and the little-endian word helpers shared by the stored geometry nodes.
#include "engine/ChuncFormat.h"

#include "platform/DemoError.h"
#include "platform/Stream.h"

#include <cstdint>
#include <limits>

// Turns 32-bit words into four bytes by shifting, low byte first, so the stored form does not
// depend on the machine's byte order. The signed helpers and the free header functions all go
// through the unsigned pair. TMasterChuncer writes a header at the current position, leaves the
// content to the caller, then goes back and writes the header again with the measured size. This
// needs a seekable stream and a BeginChunk before each EndChunk, since ChunkStart and Header carry
// over between them.
void WriteUInt32LE(TStream& stream, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    stream.WriteBuffer(bytes, sizeof bytes);
}

void WriteInt32LE(TStream& stream, int32_t value) {
    WriteUInt32LE(stream, static_cast<uint32_t>(value));
}

uint32_t ReadUInt32LE(TStream& stream) {
    uint8_t bytes[4];
    stream.ReadBuffer(bytes, sizeof bytes);
    // Each byte is widened to unsigned before the shift; as a promoted int, a top byte of 128 or
    // more would shift into the sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

int32_t ReadInt32LE(TStream& stream) {
    return static_cast<int32_t>(ReadUInt32LE(stream));
}

void WriteChunkHeader(TStream& stream, const TChunkHeader& header) {
    WriteInt32LE(stream, header.ChunkSize);
    WriteInt32LE(stream, header.Group);
    WriteInt32LE(stream, header.ClassCode);
    WriteInt32LE(stream, header.Reserved);
}

EDemoError StoredGeometryError(const TStream& stream, const std::string& what) {
    const std::string name = stream.GetName();
    return EDemoError("Invalid stored geometry (" + what + ")" + (name.empty() ? "" : " in " + name));
}

TChunkHeader ReadChunkHeader(TStream& stream) {
    TChunkHeader header;
    header.ChunkSize = ReadInt32LE(stream);
    header.Group = ReadInt32LE(stream);
    header.ClassCode = ReadInt32LE(stream);
    header.Reserved = ReadInt32LE(stream);
    return header;
}

//----------------------------------------------------------------------------------------------------------
// TMasterChuncer

void TMasterChuncer::WriteHeader() {
    // The plain write: a short header write goes unnoticed, as for any chunk writer.
    uint8_t bytes[ChunkHeaderSize];
    const int32_t words[4] = {Header.ChunkSize, Header.Group, Header.ClassCode, Header.Reserved};
    for (int i = 0; i < 4; ++i) {
        const uint32_t w = static_cast<uint32_t>(words[i]);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(w >> (8 * b));
    }
    Stream->Write(bytes, sizeof bytes);
}

void TMasterChuncer::BeginChunk(int32_t group, int32_t classCode, int32_t reserved) {
    if (!Stream) return;
    Header.Group = group;
    Header.ClassCode = classCode;
    Header.Reserved = reserved;
    const int64_t start = Stream->GetPosition();
    // Checked before the narrowing below, because ChunkStart holds only 32 bits.
    if (start < 0 || start > std::numeric_limits<int32_t>::max())
        throw EDemoError("Chunk position out of range");
    ChunkStart = static_cast<int32_t>(start);
    // Reserves the 16 bytes; ChunkSize is still whatever Header held before, until EndChunk
    // replaces it.
    WriteHeader();
}

void TMasterChuncer::EndChunk() {
    if (!Stream) return;
    const int64_t end = Stream->GetPosition();
    // Counts the header too: a chunk begun at 100 with 20 content bytes ends at 136 and gets size
    // 36.
    const int64_t size = end - ChunkStart;
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) throw EDemoError("Chunk too large");
    Header.ChunkSize = static_cast<int32_t>(size);
    Stream->SetPosition(ChunkStart);
    WriteHeader();
    // Back behind the content, or the next write would overwrite it.
    Stream->SetPosition(end);
}
