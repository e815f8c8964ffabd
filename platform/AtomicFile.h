// Output files that appear whole or not at all: written under a temporary name in the folder of the final
// one and renamed over it once complete, so a full disk, an error or a stop half-way never leaves a cut-off
// file under the final name nor replaces a good one.
#pragma once

#include <cstdio>
#include <string>

class TAtomicFile {
public:
    // Makes a new, empty file under a temporary name beside `finalName` (hidden, with the same extension, so
    // a program that writes it by name still sees what kind of file it is). IsOpen tells whether it could;
    // it cannot when `finalName` is there and not a regular file (WhyNotReplaceable).
    explicit TAtomicFile(std::string finalName);
    // A file not committed is removed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    bool IsOpen() const { return Stream != nullptr; }
    // Open until Commit or Discard.
    std::FILE* GetStream() { return Stream; }
    const std::string& GetFinalName() const { return FinalName; }
    // For another program that writes the file by name.
    const std::string& GetTemporaryName() const { return TemporaryName; }

    // Sees everything written onto the disk, then gives the file its final name, replacing any file there.
    // False when a step fails: the temporary file is removed, the final name left as it was.
    bool Commit();
    // Removes the temporary file.
    void Discard();
    // Why the file could not be made or committed ("No space left on device"); empty when nothing failed.
    const std::string& GetError() const { return Error; }

    // Why a file at `finalName` may not be replaced: it is there and not a regular file ("a FIFO, not a
    // regular file"), which the rename would take the place of (a device node, a FIFO a reader waits on).
    // Empty when nothing is there or a regular file is (a symbolic link counts as what it points at; the
    // link itself is what gets replaced). Programs ask it for every output before any work.
    static std::string WhyNotReplaceable(const std::string& finalName);

private:
    bool Fail(int number);

    std::string FinalName, TemporaryName, Error;
    std::FILE* Stream = nullptr;
};

// Called first thing in main by every program that writes files: a write past the file-size limit (ulimit
// -f) then fails as a full disk does ("File too large"), and the writer says so and cleans up, instead of a
// signal ending the program without a word and leaving its temporary file. Programs it starts inherit it.
void FailWritesPastFileSizeLimit();
