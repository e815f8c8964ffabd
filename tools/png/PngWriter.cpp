// PNG output through libpng, with fixed settings so equal pictures give equal files.
#include "tools/png/PngWriter.h"

#include "platform/AtomicFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Where libpng's output goes, and why it stopped.
struct TPngOutput {
    std::FILE* File;
    std::string Error;
};

void WriteBytes(png_structp png, png_bytep data, size_t length) {
    auto* output = static_cast<TPngOutput*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, output->File) != length) {
        output->Error = std::strerror(errno);
        png_error(png, "write failed");
    }
}

void Flush(png_structp) {} // the file is flushed once, when it is committed

// libpng's messages are ours to give: the error is kept, the warnings (none for these settings) dropped.
void OnError(png_structp png, png_const_charp message) {
    auto* output = static_cast<TPngOutput*>(png_get_io_ptr(png));
    if (output && output->Error.empty()) output->Error = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

} // namespace

bool WritePng(const std::string& fileName, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3) {
        error = "no picture to write";
        return false;
    }
    TAtomicFile file(fileName);
    if (!file.IsOpen()) {
        error = file.GetError();
        return false;
    }
    TPngOutput output{file.GetStream(), ""};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    png_set_write_fn(png, &output, WriteBytes, Flush);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = output.Error;
        return false; // the file is discarded
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgb.data() + size_t(y) * size_t(width) * 3));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (!file.Commit()) {
        error = file.GetError();
        return false;
    }
    return true;
}
