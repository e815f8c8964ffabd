// Byte streams: files and memory blocks, read and written with plain or exact (throwing) calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TStream {
public:
    virtual ~TStream() = default;

    // Plain calls: return the number of bytes actually moved.
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t count) = 0;
    virtual int64_t GetPosition() const = 0;
    virtual void SetPosition(int64_t position) = 0;
    virtual int64_t GetSize() const = 0;
    // What error messages call the stream: a file's name; empty for a memory block.
    virtual std::string GetName() const { return {}; }

    // Exact calls: a short transfer raises EDemoError ("Stream read error" / "Stream write error"); a named
    // stream's read error says where its data ended.
    void ReadBuffer(void* buffer, size_t count);
    void WriteBuffer(const void* buffer, size_t count);
};

enum class TFileMode { OpenRead, Create };

// A file on disk. Opening for reading anything but a regular file, or a file that cannot be opened, raises
// "Cannot open file %s: reason" (the bare text for a file that is not there); nothing waits on a FIFO or a
// device. Creating one that cannot be created raises "Cannot create file %s: reason". A read that the
// system reports as failed (not the end of the file) raises "Stream read error in NAME at byte N: reason".
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t GetPosition() const override;
    void SetPosition(int64_t position) override;
    int64_t GetSize() const override;
    std::string GetName() const override { return Name; }

private:
    std::FILE* File = nullptr;
    std::string Name;
};

// How the platform's readers (scripts, pictures, music, libraries) open a file: for reading in binary, only
// when it is a regular file, and without waiting (opening a FIFO waits for a writer, unseen and beyond
// Escape's reach). Returns the open file, or nullptr with `why` in words that follow the file's name ("not a
// regular file", "a directory, not a file", "too many levels of symbolic links", ...); `why` stays empty
// when the file is not there, which each caller words its own way.
std::FILE* OpenRegularFile(const std::string& path, std::string& why);

// The files this process has read as its input (scripts, pictures, models and music by their readers, the
// libraries it loaded), each noted once: what its outputs must never take the place of. InputFileAt gives
// the noted name of the input that `path` is (the same file under any name), or "" when it is none.
void NoteInputFile(const std::string& path);
std::string InputFileAt(const std::string& path);

// A growable block of memory; writing past the end extends it.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    TMemoryStream(const void* data, size_t size);

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t GetPosition() const override { return Position; }
    void SetPosition(int64_t position) override;
    int64_t GetSize() const override { return static_cast<int64_t>(Bytes.size()); }

    const std::vector<uint8_t>& GetBytes() const { return Bytes; }

private:
    std::vector<uint8_t> Bytes;
    size_t Position = 0;
};
