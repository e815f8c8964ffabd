// The script's file for the editor: read once, saved atomically, and never saved over a version someone
// else wrote in the meantime.
#pragma once

#include <cstdint>
#include <string>

// What tells one version of a file from another.
struct TFileStamp {
    bool Exists = false;
    int64_t Size = 0;
    int64_t ModifiedNs = 0; // modification time, nanoseconds since the file system's epoch
    uint64_t Hash = 0;      // FNV-1a of the bytes
};

enum class TSaveStatus {
    Saved,
    ChangedOnDisk, // refused: the file is not the one read; reload it or write elsewhere
    Failed,        // the file system refused (the message says why); the file on disk is as it was
};

struct TSaveResult {
    TSaveStatus Status = TSaveStatus::Failed;
    std::string Message; // empty when saved
    explicit operator bool() const { return Status == TSaveStatus::Saved; }
};

class TScriptFile {
public:
    explicit TScriptFile(std::string fileName);

    const std::string& GetFileName() const { return FileName; }

    // Reads the whole file; what it read becomes the version saves compare with. False, with the reason in
    // `error`, when it cannot be read.
    bool Read(std::string& text, std::string& error);
    // How the file on disk differs from the version last read or saved, in words ("its size (100 -> 104
    // bytes), its modification time"), or "" when it is that version. The edit mode's file watch asks this
    // when it sees a change: "" means the change was our own save.
    std::string ChangedOnDisk() const;
    bool IsOwnVersion() const { return ChangedOnDisk().empty(); }

    // Writes `text` under a temporary name beside the file and renames it over the file. Refused,
    // writing nothing, when the file changed on disk since it was read (ChangedOnDisk): the message names
    // what changed and offers a reload or a write elsewhere.
    TSaveResult Save(const std::string& text);
    // Writes `text` to another file, atomically too (over what is there); the script's file and the version
    // saves compare with stay as they were.
    TSaveResult SaveAs(const std::string& otherName, const std::string& text);

    static TFileStamp StampOf(const std::string& fileName);
    static uint64_t HashOf(const std::string& bytes);

private:
    std::string FileName;
    TFileStamp Seen;
};
