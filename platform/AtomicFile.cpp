// Atomic output files: a new hidden name beside the final one, taken only when nobody has it, and everything
// on the disk before the rename. The system calls under those steps are the backend's.
#include "platform/AtomicFile.h"

#include "platform/Backend.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

// Letters no other writer is likely to pick; the exclusive create settles it when one does. The clock and
// an address keep two processes apart where random_device is deterministic.
std::string RandomTag() {
    static int here = 0;
    static thread_local std::mt19937_64 engine{
        std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&here))};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string tag(8, ' ');
    for (char& c : tag)
        c = letters[engine() % 62];
    return tag;
}

// A new file that must not exist yet, open for binary writing; nullptr with `error` set to the errno value
// (EEXIST when the name is taken). A file whose stream could not be made is removed again.
std::FILE* CreateNewFile(const std::string& name, int& error) {
    const int descriptor = Backend::CreateNewFile(name);
    std::FILE* file = descriptor < 0 ? nullptr : Backend::OpenFileStream(descriptor);
    if (file) return file;
    error = errno;
    if (descriptor >= 0) {
        Backend::CloseFileDescriptor(descriptor);
        std::remove(name.c_str());
    }
    return nullptr;
}

} // namespace

std::string TAtomicFile::WhyNotReplaceable(const std::string& finalName) {
    namespace fs = std::filesystem;
    std::error_code error;
    switch (fs::status(finalName, error).type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular:
        return "";
    case fs::file_type::directory:
        return "a directory, not a file";
    case fs::file_type::fifo:
        return "a FIFO, not a regular file";
    case fs::file_type::character:
    case fs::file_type::block:
        return "a device, not a regular file";
    case fs::file_type::socket:
        return "a socket, not a regular file";
    default:
        // The type cannot be told (a folder on the way that cannot be searched, a loop of links).
        return error ? error.message() : "not a regular file";
    }
}

TAtomicFile::TAtomicFile(std::string finalName) : FinalName(std::move(finalName)) {
    Error = WhyNotReplaceable(FinalName);
    if (!Error.empty()) return;
    const std::filesystem::path path(FinalName);
    const std::string stem = path.stem().string(), extension = path.extension().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = (path.parent_path() / ("." + stem + "-" + RandomTag() + extension)).string();
        int error = 0;
        Stream = CreateNewFile(name, error);
        if (!Stream && error == EEXIST) continue;
        if (!Stream) {
            Error = std::strerror(error);
            return;
        }
        TemporaryName = name;
        return;
    }
    Error = "no free temporary name";
}

TAtomicFile::~TAtomicFile() {
    Discard();
}

bool TAtomicFile::Commit() {
    if (!Stream) {
        if (Error.empty()) Error = "the file is not open";
        return false;
    }
    std::FILE* stream = Stream;
    Stream = nullptr;
    int number = 0;
    if (std::fflush(stream) != 0) {
        number = errno;
    } else if (std::ferror(stream)) {
        number = EIO;
    } else {
        // Some file systems report a write that did not fit only here.
        number = Backend::SyncFileToDisk(stream);
    }
    if (std::fclose(stream) != 0 && number == 0) number = errno;
    if (number == 0) number = Backend::ReplaceFile(TemporaryName, FinalName);
    if (number != 0) return Fail(number);
    TemporaryName.clear();
    return true;
}

void TAtomicFile::Discard() {
    if (Stream) std::fclose(Stream);
    Stream = nullptr;
    if (!TemporaryName.empty()) std::remove(TemporaryName.c_str());
    TemporaryName.clear();
}

bool TAtomicFile::Fail(int number) {
    Error = std::strerror(number);
    Discard();
    return false;
}

void FailWritesPastFileSizeLimit() {
#ifdef SIGXFSZ // systems without the signal fail the write already
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
