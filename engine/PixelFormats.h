// Pixel formats of the display: one record per format, the owning list with its stable sort, and the
// preference keys that choose the format the device sets on its window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TPlatformPixelFormat;

// Our own 40-byte format descriptor: the same layout and flag bits as the record the engine was built
// around, filled from what the windowing system says about a format.
struct TsgPixelFormatDescriptor {
    uint16_t Size = 40;
    uint16_t Version = 1;
    uint32_t Flags = 0;
    uint8_t PixelType = 0;
    uint8_t ColorBits = 0, RedBits = 0, RedShift = 0, GreenBits = 0, GreenShift = 0, BlueBits = 0,
            BlueShift = 0, AlphaBits = 0, AlphaShift = 0;
    uint8_t AccumBits = 0, AccumRedBits = 0, AccumGreenBits = 0, AccumBlueBits = 0, AccumAlphaBits = 0;
    uint8_t DepthBits = 0, StencilBits = 0, AuxBuffers = 0, LayerType = 0, Reserved = 0;
    uint32_t LayerMask = 0, VisibleMask = 0, DamageMask = 0;
};
static_assert(sizeof(TsgPixelFormatDescriptor) == 40, "the descriptor is a 40-byte record");

// Flag bits of the descriptor, bit 0 to bit 12.
constexpr uint32_t pfdDoubleBuffer = 1u << 0;
constexpr uint32_t pfdStereo = 1u << 1;
constexpr uint32_t pfdDrawToWindow = 1u << 2;
constexpr uint32_t pfdDrawToBitmap = 1u << 3;
constexpr uint32_t pfdSupportGDI = 1u << 4;
constexpr uint32_t pfdSupportOpenGL = 1u << 5;
constexpr uint32_t pfdGenericFormat = 1u << 6;
constexpr uint32_t pfdNeedPalette = 1u << 7;
constexpr uint32_t pfdNeedSystemPalette = 1u << 8;
constexpr uint32_t pfdSwapExchange = 1u << 9;
constexpr uint32_t pfdSwapCopy = 1u << 10;
constexpr uint32_t pfdSwapLayerBuffers = 1u << 11;
constexpr uint32_t pfdGenericAccelerated = 1u << 12;

// Builds the descriptor for a format the windowing system offers.
TsgPixelFormatDescriptor MakePixelFormatDescriptor(const TPlatformPixelFormat& format);

class TsgPixelFormat {
public:
    TsgPixelFormat(int index, const TsgPixelFormatDescriptor& descriptor);

    // The same format in the platform's terms, for setting it on a window.
    TPlatformPixelFormat ToPlatform() const;

    TsgPixelFormatDescriptor Descriptor;
    int Index = 0; // 1-based, in enumeration order
    int PixelType = 0;
    int ColorBits = 0, DepthBits = 0, StencilBits = 0, AccumBits = 0;
    int RedBits = 0, GreenBits = 0, BlueBits = 0, AlphaBits = 0;
    int AccumRedBits = 0, AccumGreenBits = 0, AccumBlueBits = 0, AccumAlphaBits = 0;
    bool DoubleBuffer = false, Stereo = false, DrawToWindow = false, DrawToBitmap = false, SupportGDI = false,
         SupportOpenGL = false, GenericFormat = false, NeedPalette = false, NeedSystemPalette = false,
         SwapExchange = false, SwapCopy = false, SwapLayerBuffers = false, GenericAccelerated = false;
    bool HasAlpha = false, HasAccum = false, HasDepth = false, HasStencil = false;
    bool Accelerated = false; // neither generic flag: driven by the hardware alone
};

// Preference keys, one byte each; values without a compare function (1, 8, above 9) are skipped.
enum TsgFormatKey : uint8_t {
    fkDepth = 0,
    fkNone1 = 1,
    fkColorBits = 2,
    fkAccelerated = 3,
    fkSoftware = 4,
    fkStencilBits = 5,
    fkAlphaBits = 6,
    fkDoubleBuffer = 7,
    fkNone8 = 8,
    fkStereo = 9,
};

// Negative: a goes first; positive: b goes first; 0: the key does not tell them apart.
using TsgFormatCompare = int (*)(const TsgPixelFormat& a, const TsgPixelFormat& b);
// The compare function of a key, nullptr for keys that impose no order.
TsgFormatCompare FormatKeyCompare(uint8_t key);

class TsgPixelFormats {
public:
    // Appends every format the display offers; earlier entries stay. Returns true.
    bool Enumerate();
    // Stable: entries the compare function does not tell apart keep their order.
    void Sort(TsgFormatCompare compare);
    // Sorts by every key with a compare function, first to last, so the last key is the most significant.
    void SortByKeys(const std::vector<uint8_t>& keys);
    // nullptr when the index is out of range.
    TsgPixelFormat* GetFormat(int index) const;
    void Add(std::unique_ptr<TsgPixelFormat> format);
    int Count() const { return static_cast<int>(Formats.size()); }

private:
    void MergeSort(int first, int last);

    std::vector<std::unique_ptr<TsgPixelFormat>> Formats;
    // Only while Sort runs.
    std::vector<std::unique_ptr<TsgPixelFormat>> Scratch;
    TsgFormatCompare Compare = nullptr;
};
