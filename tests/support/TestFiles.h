// The files a test reads: where the run directory is (TestMain sets VELLUM_RUN_DIR; a caller may override it)
// and a whole file's bytes.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// Empty when VELLUM_RUN_DIR is not set.
inline std::string RunDir() {
    const char* dir = std::getenv("VELLUM_RUN_DIR");
    return dir ? dir : "";
}

// The file's bytes; empty when it cannot be read.
inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
