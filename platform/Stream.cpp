// Byte streams over stdio files and memory.
#include "platform/Stream.h"

#include "platform/DemoError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

// Moves bytes to and from stdio files and memory blocks, and remembers which files were read as
// input. The exact calls go through the virtual Read and Write and turn a short count into an
// exception, so each kind of stream only has to report how much it moved. A file opened for
// reading enters a process-wide set under a lock, and a path can later be matched against that
// set.
void TStream::ReadBuffer(void* buffer, size_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EDemoError::StreamReadError(GetName(), GetSize());
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EDemoError::StreamWriteError();
}

//----------------------------------------------------------------------------------------------------------
// Input files

namespace {

// A set: a script reloaded a thousand times is one input.
struct TInputFiles {
    std::mutex Lock; // the music is opened on its decoder's thread
    std::set<std::string> Names;
};
// Built on the first call, which the language makes safe even when two threads arrive together.
TInputFiles& Inputs() {
    static TInputFiles inputs;
    return inputs;
}

} // namespace

void NoteInputFile(const std::string& path) {
    TInputFiles& inputs = Inputs();
    std::lock_guard<std::mutex> lock(inputs.Lock);
    inputs.Names.insert(path);
}

std::string InputFileAt(const std::string& path) {
    TInputFiles& inputs = Inputs();
    std::lock_guard<std::mutex> lock(inputs.Lock);
    // Compares the files themselves, not the spelling of their paths, so a relative path or a link
    // finds its input too.
    for (const std::string& input : inputs.Names) {
        // With an error code, a path that does not exist counts as no match instead of throwing.
        std::error_code error;
        if (std::filesystem::equivalent(input, path, error)) return input;
    }
    return "";
}

//----------------------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : Name(fileName) {
    if (mode == TFileMode::Create) {
        File = std::fopen(fileName.c_str(), "w+b");
        if (!File) throw EDemoError::CannotCreateFile(fileName, std::strerror(errno));
        return;
    }
    std::string why;
    File = OpenRegularFile(fileName, why);
    if (!File) throw EDemoError::CannotOpenFile(fileName, why);
    // Reached only once the file is open, so a failed open leaves no entry.
    NoteInputFile(fileName);
}

TFileStream::~TFileStream() {
    if (File) std::fclose(File);
}

// Nothing to move is not a call: an empty buffer may come without an address, which stdio may not take.
size_t TFileStream::Read(void* buffer, size_t count) {
    if (count == 0) return 0;
    const size_t n = std::fread(buffer, 1, count, File);
    if (n < count && std::ferror(File)) {
        // Saved first, since the calls below may overwrite errno.
        const int error = errno;
        std::clearerr(File);
        throw EDemoError::StreamReadFailed(Name, std::ftell(File), std::strerror(error));
    }
    return n;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
    if (count == 0) return 0;
    return std::fwrite(buffer, 1, count, File);
}

int64_t TFileStream::GetPosition() const {
    return static_cast<int64_t>(std::ftell(File));
}

void TFileStream::SetPosition(int64_t position) {
    std::fseek(File, static_cast<long>(position), SEEK_SET);
}

int64_t TFileStream::GetSize() const {
    // Measures by seeking to the end and back, so the shared file position moves for a moment even
    // though the method is const.
    long here = std::ftell(File);
    std::fseek(File, 0, SEEK_END);
    long size = std::ftell(File);
    std::fseek(File, here, SEEK_SET);
    return size;
}

//----------------------------------------------------------------------------------------------------------
// TMemoryStream

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : Bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

size_t TMemoryStream::Read(void* buffer, size_t count) {
    // The position may lie past the end; returning here also keeps the subtraction below from
    // wrapping.
    if (Position >= Bytes.size()) return 0;
    size_t n = std::min(count, Bytes.size() - Position);
    std::memcpy(buffer, Bytes.data() + Position, n);
    Position += n;
    return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return 0;
    // A gap is filled with zeros: with 4 bytes held and the position at 6, writing 2 gives 8
    // bytes, of which 4 and 5 are zero.
    if (Position + count > Bytes.size()) Bytes.resize(Position + count);
    std::memcpy(Bytes.data() + Position, buffer, count);
    Position += count;
    return count;
}

void TMemoryStream::SetPosition(int64_t position) {
    Position = position < 0 ? 0 : static_cast<size_t>(position);
}
