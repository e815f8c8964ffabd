// Chunked streams: a 16-byte little-endian header framing each stored node, its size patched in at the end.
#pragma once

#include <cstdint>
#include <string>

class EDemoError;
class TStream;

struct TChunkHeader {
    int32_t ChunkSize = 0; // header included
    int32_t Group = 0;     // 2 for geometry nodes
    int32_t ClassCode = 0; // 3 TsgPrimitive, 4 TsgAnimPrimitive
    int32_t Reserved = 0;
};

constexpr int32_t ChunkHeaderSize = 16;

// Writes one chunk at a time: BeginChunk, the caller writes the content to the same stream, EndChunk.
// Nested chunks use one chuncer per level. Without a stream every operation does nothing.
class TMasterChuncer {
public:
    explicit TMasterChuncer(TStream* stream = nullptr) : Stream(stream) {}

    void SetStream(TStream* stream) { Stream = stream; }
    void BeginChunk(int32_t group, int32_t classCode, int32_t reserved);
    // Raises EDemoError when the content has grown past what the 32-bit size field can hold.
    void EndChunk();

    int32_t ChunkStart = 0;
    TChunkHeader Header;

private:
    void WriteHeader();

    TStream* Stream = nullptr; // not owned
};

// Little-endian 32-bit words, the byte order of every stored node; reads and writes are exact.
void WriteInt32LE(TStream& stream, int32_t value);
void WriteUInt32LE(TStream& stream, uint32_t value);
int32_t ReadInt32LE(TStream& stream);
uint32_t ReadUInt32LE(TStream& stream);
void WriteChunkHeader(TStream& stream, const TChunkHeader& header);
TChunkHeader ReadChunkHeader(TStream& stream);

// "Invalid stored geometry (what)", followed by " in NAME" when the stream is a named file.
EDemoError StoredGeometryError(const TStream& stream, const std::string& what);
