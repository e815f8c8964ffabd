// The display-mode choice every backend makes the same way: the offer that matches the request exactly.
#include "platform/DisplayMode.h"

#include "platform/DisplayModeFields.h"

#include <cstddef>

namespace {

// 32 bits per pixel is also offered as 24 bits of colour in 4 bytes.
bool DepthMatches(const TDisplayModeOffer& offer, int bitsPerPixel) {
    return offer.ColorBits == bitsPerPixel || offer.BytesPerPixel * 8 == bitsPerPixel;
}

} // namespace

int ChooseDisplayMode(const std::vector<TDisplayModeOffer>& offers, const TDisplayModeOffer& current,
                      const TPlatformDisplayMode& request) {
    const int width = (request.Fields & kDmPelsWidth) ? request.Width : current.Width;
    const int height = (request.Fields & kDmPelsHeight) ? request.Height : current.Height;
    const int bits = (request.Fields & kDmBitsPerPel) ? request.BitsPerPixel : current.BytesPerPixel * 8;
    for (size_t i = 0; i < offers.size(); ++i) {
        const TDisplayModeOffer& offer = offers[i];
        if (offer.Width == width && offer.Height == height && DepthMatches(offer, bits))
            return static_cast<int>(i);
    }
    return -1;
}
