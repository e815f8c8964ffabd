// Saving: the same temporary-file-and-rename as every output of ours, behind a check of the version on disk.
#include "edit/ScriptFile.h"

#include "platform/AtomicFile.h"
#include "platform/Stream.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// On a failed open `text` keeps its old content; on a failed read it holds the bytes that came
// before the error, so callers must check the result before using it.
bool ReadWhole(const std::string& fileName, std::string& text, std::string& error) {
    std::string why;
    std::FILE* file = OpenRegularFile(fileName, why);
    if (!file) {
        error = "Cannot open file " + fileName + (why.empty() ? "" : ": " + why);
        return false;
    }
    text.clear();
    char chunk[16384];
    // fread returns 0 at the end of the file and on an error alike, so ferror has to tell them
    // apart afterwards, before fclose ends the stream.
    while (size_t n = std::fread(chunk, 1, sizeof chunk, file))
        text.append(chunk, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) error = "Cannot read file " + fileName;
    return !failed;
}

// Names are taken as UTF-8, whatever narrow encoding the platform would assume for a plain string.
std::filesystem::path PathOf(const std::string& fileName) {
    return std::filesystem::u8path(fileName);
}

} // namespace

TScriptFile::TScriptFile(std::string fileName) : FileName(std::move(fileName)) {}

uint64_t TScriptFile::HashOf(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    // The bytes go in as unsigned char: a signed one above 127 would sign-extend and flip the
    // upper bits of the hash. The product wraps modulo 2^64, and empty input returns the starting
    // value.
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// A file that cannot be read gives the same default stamp as a missing one, with Exists false.
TFileStamp TScriptFile::StampOf(const std::string& fileName) {
    TFileStamp stamp;
    std::string text, error;
    std::error_code failed;
    // The time is taken before the bytes: a write landing between the two leaves an older time in
    // the stamp, so a later comparison still shows a difference.
    const auto modified = std::filesystem::last_write_time(PathOf(fileName), failed);
    if (failed || !ReadWhole(fileName, text, error)) return stamp;
    stamp.Exists = true;
    stamp.Size = static_cast<int64_t>(text.size());
    stamp.ModifiedNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    stamp.Hash = HashOf(text);
    return stamp;
}

bool TScriptFile::Read(std::string& text, std::string& error) {
    std::error_code failed;
    const auto modified = std::filesystem::last_write_time(PathOf(FileName), failed);
    // A failed read returns before Seen is touched, so saves go on comparing with the version read
    // earlier.
    if (!ReadWhole(FileName, text, error)) return false;
    Seen.Exists = true;
    Seen.Size = static_cast<int64_t>(text.size());
    Seen.ModifiedNs =
        failed ? 0
               : std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    Seen.Hash = HashOf(text);
    return true;
}

std::string TScriptFile::ChangedOnDisk() const {
    const TFileStamp now = StampOf(FileName);
    if (!now.Exists) return Seen.Exists ? "it is gone" : "";
    // Before a first successful Read, Seen.Exists is false, so a file already there counts as
    // changed and Save will not replace it.
    if (!Seen.Exists) return "it was not there";
    std::string what;
    auto add = [&what](const std::string& item) { what += (what.empty() ? "" : ", ") + item; };
    if (now.Size != Seen.Size)
        add("its size (" + std::to_string(Seen.Size) + " -> " + std::to_string(now.Size) + " bytes)");
    // A new time alone counts as a change, even when size and hash still match.
    if (now.ModifiedNs != Seen.ModifiedNs) add("its modification time");
    if (now.Hash != Seen.Hash) add("its content");
    return what;
}

TSaveResult TScriptFile::Save(const std::string& text) {
    TSaveResult result;
    const std::string changed = ChangedOnDisk();
    if (!changed.empty()) {
        result.Status = TSaveStatus::ChangedOnDisk;
        result.Message = FileName + " changed on disk since it was read (" + changed +
                         "): not saved, so that neither version is lost. Reload it (dropping the edits made "
                         "here) or write the edits to another file.";
        return result;
    }
    result = SaveAs(FileName, text);
    // After a failed write Seen stays as it was, so another try compares with the same version.
    if (result) {
        // What is there now is ours; should another program have written in the moment since the rename,
        // our bytes stay what the next comparison expects, and its change shows.
        Seen = StampOf(FileName);
        Seen.Hash = HashOf(text);
        Seen.Size = static_cast<int64_t>(text.size());
    }
    return result;
}

TSaveResult TScriptFile::SaveAs(const std::string& otherName, const std::string& text) {
    TSaveResult result;
    TAtomicFile file(otherName);
    if (!file.IsOpen()) {
        result.Message = "Cannot write " + otherName + ": " + file.GetError();
        return result;
    }
    // An empty text passes: 0 bytes written equals size 0.
    if (std::fwrite(text.data(), 1, text.size(), file.GetStream()) != text.size()) {
        // The message is built before Discard, whose own calls could overwrite errno.
        result.Message = "Cannot write " + otherName + ": " + std::strerror(errno);
        file.Discard();
        return result;
    }
    if (!file.Commit()) {
        result.Message = "Cannot write " + otherName + ": " + file.GetError();
        return result;
    }
    // Status starts as Failed, so the early returns above set only the message.
    result.Status = TSaveStatus::Saved;
    return result;
}
