// The program-ending error: carries the message text the user sees ("Cannot open file %s", ...).
#pragma once

#include <stdexcept>
#include <string>

class EDemoError : public std::runtime_error {
public:
    explicit EDemoError(const std::string& message) : std::runtime_error(message) {}

    static EDemoError CannotOpenFile(const std::string& fileName) {
        return EDemoError("Cannot open file " + fileName);
    }
    static EDemoError CannotCreateFile(const std::string& fileName) {
        return EDemoError("Cannot create file " + fileName);
    }
    static EDemoError ListIndexOutOfBounds(long long index) {
        return EDemoError("List index out of bounds (" + std::to_string(index) + ")");
    }
    static EDemoError StreamReadError() { return EDemoError("Stream read error"); }
    static EDemoError StreamWriteError() { return EDemoError("Stream write error"); }
};
