// Notices when a file changes on disk, by asking for its status: a save in place and an editor's save by
// rename (a new file under the old name) both count.
#pragma once

#include <cstdint>
#include <string>

class TFileWatch {
public:
    // The file as it is now counts as seen.
    explicit TFileWatch(std::string fileName);

    // True when the file differs from when it was last seen (modification time, size, or another file
    // under the name); it then counts as seen. A missing file is no change: the next one to appear is.
    bool Changed();
    const std::string& GetFileName() const { return FileName; }

private:
    // What tells one state of a file from the next; Device and Inode name the file itself (another file
    // under the name differs), ChangedNs is whatever else the system stamps on a change (0 when nothing).
    struct TStatus {
        bool Exists = false;
        int64_t Device = 0, Inode = 0, Size = 0, ModifiedNs = 0, ChangedNs = 0;
        bool operator==(const TStatus& other) const;
    };
    TStatus Read() const; // the backend's

    std::string FileName;
    TStatus Seen;
};
