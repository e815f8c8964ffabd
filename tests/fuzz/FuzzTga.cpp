// Fuzz target for the TGA reader and converter: any bytes read as a picture file.
#include "engine/TGALoader.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A header may promise up to 2 GiB of pixels, zero-filled when the input is short. Such blocks take the
    // same path as small ones and only cost memory and time, so the fuzzer stays below 1 MiB of them.
    if (size >= 18) {
        const int16_t width = static_cast<int16_t>(data[12] | (data[13] << 8));
        const int16_t height = static_cast<int16_t>(data[14] | (data[15] << 8));
        const int64_t promised = int64_t(width) * height * (data[16] / 8);
        if (promised > (int64_t(1) << 20) && promised <= INT32_MAX) return 0;
    }
    TMemoryStream stream(data, size);
    std::unique_ptr<TTGAImage> image = ReadTGAStream(stream, "fuzz");
    if (!image) return 0;
    const size_t expected = size_t(image->Width) * size_t(image->Height) * (image->BitsPerPixel / 8u);
    if (image->Pixels.size() != expected) std::abort();
    const TPixelPicture picture = ConvertTGA(*image);
    if (picture.Pixels.size() != expected) std::abort();
    return 0;
}
