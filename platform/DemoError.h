// The program-ending error: carries the message text the user sees ("Cannot open file %s", ...).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

class EDemoError : public std::runtime_error {
public:
    explicit EDemoError(const std::string& message, std::string reason = {})
        : std::runtime_error(message), Reason(std::move(reason)) {}

    // The reason follows the class library's text ("Cannot open file sync.nsk: not a regular file"); a file
    // that is not there keeps the bare text.
    static EDemoError CannotOpenFile(const std::string& fileName, const std::string& why = {}) {
        return EDemoError("Cannot open file " + fileName + (why.empty() ? "" : ": " + why), why);
    }
    // The reason, when known, follows the class library's text.
    static EDemoError CannotCreateFile(const std::string& fileName, const std::string& why = {}) {
        return EDemoError("Cannot create file " + fileName + (why.empty() ? "" : ": " + why), why);
    }
    static EDemoError ListIndexOutOfBounds(long long index) {
        return EDemoError("List index out of bounds (" + std::to_string(index) + ")");
    }
    static EDemoError StreamReadError() { return EDemoError("Stream read error"); }
    // A read that ran out of bytes: names the source and where it ended, when the source has a name.
    static EDemoError StreamReadError(const std::string& sourceName, int64_t endOffset) {
        if (sourceName.empty()) return StreamReadError();
        return EDemoError("Stream read error in " + sourceName + ": the file ends at byte " +
                          std::to_string(endOffset));
    }
    // A read the system reported as failed, not as the end of the data.
    static EDemoError StreamReadFailed(const std::string& sourceName, int64_t offset,
                                       const std::string& why) {
        return EDemoError("Stream read error in " + sourceName + " at byte " + std::to_string(offset) + ": " +
                          why);
    }
    static EDemoError StreamWriteError() { return EDemoError("Stream write error"); }

    // Why a file could not be opened or created, as the message words it after the file's name; empty when
    // the message gives none.
    const std::string& GetReason() const { return Reason; }

private:
    std::string Reason;
};
