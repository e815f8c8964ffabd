// Input files opened the POSIX way: without waiting on FIFOs or devices, refused unless regular.
#include "platform/Stream.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system's text for an error, in lower case to follow a file name ("too many levels of symbolic links").
std::string Reason(int error) {
    std::string text = std::strerror(error);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

std::FILE* OpenRegularFile(const std::string& path, std::string& why) {
    why.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) why = Reason(errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        why = Reason(errno);
    } else if (S_ISDIR(status.st_mode)) {
        why = "a directory, not a file";
    } else if (!S_ISREG(status.st_mode)) {
        why = "not a regular file";
    }
    if (!why.empty()) {
        close(fd);
        return nullptr;
    }
    // A regular file never makes a read wait; the flag goes so that no reader has to think about it.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        why = Reason(errno);
        close(fd);
    }
    return file;
}
