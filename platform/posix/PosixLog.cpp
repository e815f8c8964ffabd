// Standard streams a program was started without, opened on the null device; the program's log is stderr.
#include "platform/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void OpenProgramLog(const char*, bool) {
    // A program started from a desktop here has its stderr in the session's log already.
}

void OpenMissingStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free number, which is this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

bool StandardErrorIsTerminal() {
    return isatty(2) == 1;
}
