// Output files that appear whole or not at all: written under a temporary name in the folder of the final
// one and renamed over it once complete, so a full disk, an error or a stop half-way never leaves a cut-off
// file under the final name nor replaces a good one.
#pragma once

#include <cstdio>
#include <string>

class TAtomicFile {
public:
    // Makes a new, empty file under a temporary name beside `finalName` (hidden, with the same extension, so
    // a program that writes it by name still sees what kind of file it is). IsOpen tells whether it could.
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

private:
    bool Fail(int number);

    std::string FinalName, TemporaryName, Error;
    std::FILE* Stream = nullptr;
};
