// The file watch: stat() and a comparison, cheap enough to run several times a second.
#include "platform/FileWatch.h"

#include <sys/stat.h>

#include <utility>

bool TFileWatch::TStatus::operator==(const TStatus& other) const {
    return Exists == other.Exists && Device == other.Device && Inode == other.Inode && Size == other.Size &&
           ModifiedNs == other.ModifiedNs && ChangedNs == other.ChangedNs;
}

TFileWatch::TFileWatch(std::string fileName) : FileName(std::move(fileName)), Seen(Read()) {}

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

bool TFileWatch::Changed() {
    const TStatus now = Read();
    if (!now.Exists) return false; // mid-rename, or removed: wait for the next file under the name
    if (now == Seen) return false;
    Seen = now;
    return true;
}
