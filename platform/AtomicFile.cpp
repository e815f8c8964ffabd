// Atomic output files over POSIX calls: a new name taken with O_EXCL, fsync before the rename.
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

// Letters no other writer is likely to pick; O_EXCL settles it when one does.
std::string RandomTag() {
    static thread_local std::mt19937_64 engine{std::random_device{}() ^ (uint64_t(getpid()) << 32)};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string tag(8, ' ');
    for (char& c : tag)
        c = letters[engine() % 62];
    return tag;
}

} // namespace

TAtomicFile::TAtomicFile(std::string finalName) : FinalName(std::move(finalName)) {
    const std::filesystem::path path(FinalName);
    const std::string stem = path.stem().string(), extension = path.extension().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = (path.parent_path() / ("." + stem + "-" + RandomTag() + extension)).string();
        // 0666 so the finished file has the permissions umask gives any new file.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            Error = std::strerror(errno);
            return;
        }
        Stream = fdopen(fd, "wb");
        if (!Stream) {
            Error = std::strerror(errno);
            close(fd);
            unlink(name.c_str());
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
    } else if (fsync(fileno(stream)) != 0) {
        // Some file systems report a write that did not fit only here.
        number = errno;
    }
    if (std::fclose(stream) != 0 && number == 0) number = errno;
    if (number == 0 && std::rename(TemporaryName.c_str(), FinalName.c_str()) != 0) number = errno;
    if (number != 0) return Fail(number);
    TemporaryName.clear();
    return true;
}

void TAtomicFile::Discard() {
    if (Stream) std::fclose(Stream);
    Stream = nullptr;
    if (!TemporaryName.empty()) unlink(TemporaryName.c_str());
    TemporaryName.clear();
}

bool TAtomicFile::Fail(int number) {
    Error = std::strerror(number);
    Discard();
    return false;
}
