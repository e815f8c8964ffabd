// A fresh folder of the test's own under the system's temporary folder, removed with everything in it when
// the test is done. Portable: std::filesystem only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& prefix = "vellum-test") {
        std::mt19937_64 random(
            std::random_device{}() ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && Path.empty(); ++attempt) {
            const std::filesystem::path candidate =
                base / (prefix + "-" + std::to_string(random() % 100000000));
            std::error_code error;
            // create_directory says false for a folder that is there already: another test's.
            if (std::filesystem::create_directory(candidate, error)) Path = candidate.string();
        }
    }
    ~TScratchFolder() {
        std::error_code error;
        if (!Path.empty()) std::filesystem::remove_all(Path, error);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    // Empty when no folder could be made.
    std::string Path;
};
