// The system calls under atomic output files: an exclusive create, fsync and rename.
#include "platform/Backend.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int Backend::CreateNewFile(const std::string& name) {
    // 0666 so the finished file has the permissions umask gives any new file.
    return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

std::FILE* Backend::OpenFileStream(int descriptor) {
    return fdopen(descriptor, "wb");
}

void Backend::CloseFileDescriptor(int descriptor) {
    close(descriptor);
}

int Backend::SyncFileToDisk(std::FILE* file) {
    return fsync(fileno(file)) == 0 ? 0 : errno;
}

int Backend::ReplaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
