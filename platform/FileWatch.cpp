// The file watch: the file's status now against the one last seen (the backend reads it: Read).
#include "platform/FileWatch.h"

#include <utility>

bool TFileWatch::TStatus::operator==(const TStatus& other) const {
    return Exists == other.Exists && Device == other.Device && Inode == other.Inode && Size == other.Size &&
           ModifiedNs == other.ModifiedNs && ChangedNs == other.ChangedNs;
}

TFileWatch::TFileWatch(std::string fileName) : FileName(std::move(fileName)), Seen(Read()) {}

bool TFileWatch::Changed() {
    const TStatus now = Read();
    if (!now.Exists) return false; // mid-rename, or removed: wait for the next file under the name
    if (now == Seen) return false;
    Seen = now;
    return true;
}
