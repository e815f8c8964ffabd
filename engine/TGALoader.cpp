// The TGA reader and converter. Files are outside input: every size is checked before it is used and no
// access leaves the buffers it belongs to.
#include "engine/TGALoader.h"

#include "platform/DemoError.h"
#include "platform/Log.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// Reads uncompressed TGA pictures and converts them to pixel pictures. The stream reader takes the
// header, refuses variants it does not handle, checks the size against the limits, the 32-bit
// range and the bytes left in the stream, and only then allocates and reads. Each of its refusals
// is logged with the source name and returns a null pointer. Conversion is a separate step that
// also accepts images built by hand.
constexpr size_t HeaderSize = 18;
constexpr uint8_t TopLeftOriginBit = 0x20;

void Warn(const std::string& sourceName, const std::string& text) {
    Log("tga", "%s: %s", sourceName.c_str(), text.c_str());
}

// Low byte first, with the sign kept: bytes 00 02 give 512, while 00 80 give -32768, which as a
// width or height is refused as empty.
int16_t ReadInt16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// Why a header cannot be read as one of the supported variants, or empty when it can.
std::string RefusalReason(const TTGAImage& image) {
    if (image.IdLength != 0) return "refused, an image ID field is not supported";
    if (image.ColorMapType != 0) return "refused, colour maps are not supported";
    // Comes before the general type test, which would refuse these types too but with a less exact
    // message.
    if (image.ImageType >= 9 && image.ImageType <= 11)
        return "refused, run-length compression is not supported";
    if (image.ImageType != 2 && image.ImageType != 3)
        return "refused, image type " + std::to_string(image.ImageType) + " is not supported";
    if (image.Descriptor & TopLeftOriginBit) return "refused, a top-left origin is not supported";
    if (image.BitsPerPixel != 8 && image.BitsPerPixel != 24 && image.BitsPerPixel != 32)
        return "refused, " + std::to_string(image.BitsPerPixel) + " bits per pixel are not supported";
    if (image.Width <= 0 || image.Height <= 0)
        return "refused, size " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
               " is empty";
    return {};
}

// Reads until count bytes arrived or the stream has no more; returns the number read.
size_t ReadAvailable(TStream& stream, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const size_t n = stream.Read(buffer + done, count - done);
        if (n == 0) break;
        done += n;
    }
    return done;
}

} // namespace

// The pixel count must fit by itself before the depth is applied: 65536 x 32768 is 2147483648, one
// more than int32_t holds, and fails at any depth. Depths are cut to whole bytes, so fewer than 8
// bits give a size of 0. The size may be used only when the result is true.
bool PictureByteSize(int32_t width, int32_t height, int bitsPerPixel, int32_t& size) {
    if (width < 0 || height < 0 || bitsPerPixel < 0) return false;
    int32_t pixels = 0;
    if (__builtin_mul_overflow(width, height, &pixels)) return false;
    return !__builtin_mul_overflow(pixels, static_cast<int32_t>(bitsPerPixel / 8), &size);
}

//----------------------------------------------------------------------------------------------------------
// Reading

std::unique_ptr<TTGAImage> ReadTGAStream(TStream& stream, const std::string& sourceName,
                                         const TTGALimits& limits) {
    uint8_t header[HeaderSize];
    if (ReadAvailable(stream, header, HeaderSize) != HeaderSize) {
        Warn(sourceName, "refused, the header is shorter than 18 bytes");
        return nullptr;
    }

    auto image = std::make_unique<TTGAImage>();
    image->IdLength = header[0];
    image->ColorMapType = header[1];
    image->ImageType = header[2];
    std::copy(header + 3, header + 8, image->ColorMapSpec);
    image->XOrigin = ReadInt16(header + 8);
    image->YOrigin = ReadInt16(header + 10);
    image->Width = ReadInt16(header + 12);
    image->Height = ReadInt16(header + 14);
    image->BitsPerPixel = header[16];
    image->Descriptor = header[17];

    const std::string reason = RefusalReason(*image);
    if (!reason.empty()) {
        Warn(sourceName, reason);
        return nullptr;
    }
    const std::string size16 = std::to_string(image->Width) + " x " + std::to_string(image->Height);
    if (image->Width > limits.MaxSide || image->Height > limits.MaxSide) {
        Warn(sourceName, "refused, size " + size16 + " is wider or taller than " +
                             std::to_string(limits.MaxSide) + " pixels");
        return nullptr;
    }
    // Worked out in 64 bits because the header can ask for 32767 x 32767 at 32 bits, which is
    // 4294705156 bytes and beyond int32_t.
    const int64_t promised = int64_t(image->Width) * image->Height * (image->BitsPerPixel / 8);
    if (promised > limits.MaxPixelBytes) {
        Warn(sourceName, "refused, size " + size16 + " at " + std::to_string(image->BitsPerPixel) +
                             " bits needs " + std::to_string(promised) + " bytes, more than " +
                             std::to_string(limits.MaxPixelBytes));
        return nullptr;
    }
    int32_t size = 0;
    // The limits come from the caller, so the 32-bit range is checked independently of them; this
    // call also supplies the size used below.
    if (!PictureByteSize(image->Width, image->Height, image->BitsPerPixel, size)) {
        Warn(sourceName, "refused, size " + std::to_string(image->Width) + " x " +
                             std::to_string(image->Height) + " at " + std::to_string(image->BitsPerPixel) +
                             " bits overflows");
        return nullptr;
    }

    // A file shorter than its header says is damaged: refused before the block it claims is allocated (a
    // few hundred bytes can claim 256 MB).
    const auto damaged = [&](int64_t held) {
        Warn(sourceName, "refused, the file is damaged: its header promises " + std::to_string(size) +
                             " bytes of pixels (" + size16 + " at " + std::to_string(image->BitsPerPixel) +
                             " bits) and " + std::to_string(held) + " follow");
    };
    // A position past the end counts as nothing left. A 64 x 64 picture at 24 bits needs 12288
    // bytes here; bytes beyond those are accepted and not read.
    const int64_t held = std::max<int64_t>(stream.GetSize() - stream.GetPosition(), 0);
    if (held < size) {
        damaged(held);
        return nullptr;
    }
    try {
        image->Pixels.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        Warn(sourceName, "refused, no memory for " + std::to_string(size) + " bytes of pixels");
        return nullptr;
    }
    // The file may shrink while it is read.
    const size_t got = ReadAvailable(stream, image->Pixels.data(), image->Pixels.size());
    if (got < image->Pixels.size()) {
        damaged(static_cast<int64_t>(got));
        return nullptr;
    }
    return image;
}

std::unique_ptr<TTGAImage> ReadTGAFile(const std::string& fileName) {
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(fileName, TFileMode::OpenRead);
    } catch (const EDemoError& error) {
        // A missing file the caller reports, knowing which one it asked for; any other reason is worth
        // naming.
        if (!error.GetReason().empty()) Warn(fileName, "refused, " + error.GetReason());
        return nullptr;
    }
    // Opening and reading are caught separately: here an error raised by the stream is always
    // logged, and the caller gets a null pointer instead of an exception.
    try {
        return ReadTGAStream(*file, fileName);
    } catch (const EDemoError& error) {
        Warn(fileName, std::string("refused, ") + error.what());
        return nullptr;
    }
}

//----------------------------------------------------------------------------------------------------------
// Conversion

TPixelPicture ConvertTGA(const TTGAImage& image) {
    TPixelPicture picture;
    picture.Width = image.Width;
    picture.Height = image.Height;
    picture.BitsPerPixel = image.BitsPerPixel;

    int32_t size = 0;
    // On failure the picture keeps its size fields but holds no pixels, so callers must look at
    // Pixels.
    if (!PictureByteSize(picture.Width, picture.Height, picture.BitsPerPixel, size)) return picture;
    picture.Pixels.assign(static_cast<size_t>(size), 0);

    const size_t bytesPerPixel = image.BitsPerPixel / 8;
    // Other depths return zeroed pixels. This also keeps a depth below 8 bits from dividing by
    // zero in the next step.
    if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return picture;
    // A hand-built image may hold fewer bytes than its header says: convert only what is there.
    const size_t pixels = std::min(picture.Pixels.size(), image.Pixels.size()) / bytesPerPixel;
    const uint8_t* in = image.Pixels.data();
    uint8_t* out = picture.Pixels.data();
    if (bytesPerPixel == 1) {
        std::copy(in, in + pixels, out);
        return picture;
    }
    for (size_t i = 0; i < pixels; ++i, in += bytesPerPixel, out += bytesPerPixel) {
        // TGA stores blue, green, red, so exchanging the outer bytes gives red, green, blue: 10 20
        // 30 becomes 30 20 10. The fourth byte and the row order are kept.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        if (bytesPerPixel == 4) out[3] = in[3];
    }
    return picture;
}
