// The file watch's look at a file: stat(), cheap enough to run several times a second.
#include "platform/FileWatch.h"

#include <sys/stat.h>

TFileWatch::TStatus TFileWatch::Read() const {
    TStatus status;
    struct stat info {};
    if (stat(FileName.c_str(), &info) != 0) return status;
    status.Exists = true;
    status.Device = static_cast<int64_t>(info.st_dev);
    status.Inode = static_cast<int64_t>(info.st_ino);
    status.Size = static_cast<int64_t>(info.st_size);
    status.ModifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // A rename onto the name changes the inode; a write within the clock's resolution still moves ctime.
    status.ChangedNs = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return status;
}
