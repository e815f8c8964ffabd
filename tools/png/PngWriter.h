// PNG files from upright RGB pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes a width x height RGB picture (rows top to bottom, 3 bytes per pixel) to `fileName`, whole or not at
// all: a picture that cannot be finished leaves the name as it was. False on failure, `error` saying why.
bool WritePng(const std::string& fileName, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error);
