// Fuzz target for the TGA reader and converter: any bytes read as a picture file.
#include "engine/TGALoader.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every header goes through the reader, huge ones included. The pixel-block limit is lowered to 1 MiB so
    // that a header declaring more takes the refusing path at the cost of a small one; the side limit is
    // the real one.
    TTGALimits limits;
    limits.MaxPixelBytes = int64_t(1) << 20;
    TMemoryStream stream(data, size);
    std::unique_ptr<TTGAImage> image = ReadTGAStream(stream, "fuzz", limits);
    if (size >= 18) {
        const int16_t width = static_cast<int16_t>(data[12] | (data[13] << 8));
        const int16_t height = static_cast<int16_t>(data[14] | (data[15] << 8));
        const int64_t promised = int64_t(width) * height * (data[16] / 8);
        const bool beyond =
            width > limits.MaxSide || height > limits.MaxSide || promised > limits.MaxPixelBytes;
        if (beyond && image) std::abort(); // a header beyond the limits was accepted
    }
    if (!image) return 0;
    const size_t expected = size_t(image->Width) * size_t(image->Height) * (image->BitsPerPixel / 8u);
    if (image->Pixels.size() != expected) std::abort();
    const TPixelPicture picture = ConvertTGA(*image);
    if (picture.Pixels.size() != expected) std::abort();
    return 0;
}
