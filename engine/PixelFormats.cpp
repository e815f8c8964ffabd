// Pixel-format records built from the display's formats, their stable merge sort and the preference keys.
#include "engine/PixelFormats.h"

#include "platform/GLContext.h"
#include "platform/OpenGL.h"

#include <algorithm>

namespace {

// Converts the platform's pixel formats into descriptors and then into records with one member per
// property, and orders the records by preference. Enumerate fills the owning list, SortByKeys runs
// one stable merge sort for each key that has a compare function, and GetFormat(0) then gives the
// preferred format, which ToPlatform turns back into the platform's terms. During a sort the
// compare function and the scratch list are shared through members, so one list cannot run two
// sorts at once.
uint8_t Bits(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Set flags go first: only a set gives -1, only b set gives 1, and two equal flags cancel to 0.
int CompareFlag(bool a, bool b) {
    return (a ? -1 : 0) + (b ? 1 : 0);
}

// The larger count goes first, so 32 against 16 gives -1.
int CompareCount(int a, int b) {
    if (a == b) return 0;
    return a > b ? -1 : 1;
}

int ByDepth(const TsgPixelFormat& a, const TsgPixelFormat& b) {
    return CompareFlag(a.HasDepth, b.HasDepth);
}
int ByColorBits(const TsgPixelFormat& a, const TsgPixelFormat& b) {
    return CompareCount(a.ColorBits, b.ColorBits);
}
int ByAccelerated(const TsgPixelFormat& a, const TsgPixelFormat& b) {
    return CompareFlag(a.Accelerated, b.Accelerated);
}
// Both flags are negated, so the formats without Accelerated go first, the reverse of
// ByAccelerated.
int BySoftware(const TsgPixelFormat& a, const TsgPixelFormat& b) {
    return CompareFlag(!a.Accelerated, !b.Accelerated);
}
int ByStencilBits(const TsgPixelFormat& a, const TsgPixelFormat& b) {
    return CompareCount(a.StencilBits, b.StencilBits);
}
int ByAlphaBits(const TsgPixelFormat& a, const TsgPixelFormat& b) {
    return CompareCount(a.AlphaBits, b.AlphaBits);
}
int ByDoubleBuffer(const TsgPixelFormat& a, const TsgPixelFormat& b) {
    return CompareFlag(a.DoubleBuffer, b.DoubleBuffer);
}
int ByStereo(const TsgPixelFormat& a, const TsgPixelFormat& b) {
    return CompareFlag(a.Stereo, b.Stereo);
}

} // namespace

//----------------------------------------------------------------------------------------------------------
// TsgPixelFormat

TsgPixelFormatDescriptor MakePixelFormatDescriptor(const TPlatformPixelFormat& format) {
    TsgPixelFormatDescriptor d;
    // The GDI, palette and swap bits are not filled in here, so records built from this descriptor
    // have those flags false.
    d.Flags = (format.DoubleBuffer ? pfdDoubleBuffer : 0) | (format.Stereo ? pfdStereo : 0) |
              (format.DrawToWindow ? pfdDrawToWindow : 0) | (format.DrawToBitmap ? pfdDrawToBitmap : 0) |
              (format.SupportOpenGL ? pfdSupportOpenGL : 0) | (format.GenericFormat ? pfdGenericFormat : 0) |
              (format.GenericAccelerated ? pfdGenericAccelerated : 0);
    // The descriptor stores counts in single bytes, so Bits clamps them: 300 becomes 255 instead
    // of wrapping to 44, and -1 becomes 0.
    d.PixelType = Bits(format.PixelType);
    d.ColorBits = Bits(format.ColorBits);
    d.RedBits = Bits(format.RedBits);
    d.GreenBits = Bits(format.GreenBits);
    d.BlueBits = Bits(format.BlueBits);
    d.AlphaBits = Bits(format.AlphaBits);
    d.AccumBits = Bits(format.AccumBits);
    d.AccumRedBits = Bits(format.AccumRedBits);
    d.AccumGreenBits = Bits(format.AccumGreenBits);
    d.AccumBlueBits = Bits(format.AccumBlueBits);
    d.AccumAlphaBits = Bits(format.AccumAlphaBits);
    d.DepthBits = Bits(format.DepthBits);
    d.StencilBits = Bits(format.StencilBits);
    return d;
}

TsgPixelFormat::TsgPixelFormat(int index, const TsgPixelFormatDescriptor& descriptor)
    : Descriptor(descriptor), Index(index) {
    const TsgPixelFormatDescriptor& d = Descriptor;
    PixelType = d.PixelType;
    ColorBits = d.ColorBits;
    DepthBits = d.DepthBits;
    StencilBits = d.StencilBits;
    AccumBits = d.AccumBits;
    RedBits = d.RedBits;
    GreenBits = d.GreenBits;
    BlueBits = d.BlueBits;
    AlphaBits = d.AlphaBits;
    AccumRedBits = d.AccumRedBits;
    AccumGreenBits = d.AccumGreenBits;
    AccumBlueBits = d.AccumBlueBits;
    AccumAlphaBits = d.AccumAlphaBits;
    // The order of this table must match the pfd constants, entry n standing for bit n. Flags of
    // 0x21, bits 0 and 5, set DoubleBuffer and SupportOpenGL.
    bool* const flags[] = {&DoubleBuffer,      &Stereo,        &DrawToWindow,  &DrawToBitmap,
                           &SupportGDI,        &SupportOpenGL, &GenericFormat, &NeedPalette,
                           &NeedSystemPalette, &SwapExchange,  &SwapCopy,      &SwapLayerBuffers,
                           &GenericAccelerated};
    for (unsigned bit = 0; bit < 13; ++bit)
        *flags[bit] = (d.Flags >> bit) & 1u;
    // Derived once from the counts and flags above; changing those members later does not update
    // these.
    HasAlpha = AlphaBits > 0;
    HasAccum = AccumBits > 0;
    HasDepth = DepthBits > 0;
    HasStencil = StencilBits > 0;
    Accelerated = !GenericFormat && !GenericAccelerated;
}

// Built from the members, not from Descriptor, so a change made to a member after construction is
// what reaches the platform. Counts come back as clamped.
TPlatformPixelFormat TsgPixelFormat::ToPlatform() const {
    TPlatformPixelFormat f;
    f.Index = Index;
    f.PixelType = PixelType;
    f.ColorBits = ColorBits;
    f.RedBits = RedBits;
    f.GreenBits = GreenBits;
    f.BlueBits = BlueBits;
    f.AlphaBits = AlphaBits;
    f.DepthBits = DepthBits;
    f.StencilBits = StencilBits;
    f.AccumBits = AccumBits;
    f.AccumRedBits = AccumRedBits;
    f.AccumGreenBits = AccumGreenBits;
    f.AccumBlueBits = AccumBlueBits;
    f.AccumAlphaBits = AccumAlphaBits;
    f.DoubleBuffer = DoubleBuffer;
    f.Stereo = Stereo;
    f.DrawToWindow = DrawToWindow;
    f.DrawToBitmap = DrawToBitmap;
    f.SupportOpenGL = SupportOpenGL;
    f.GenericFormat = GenericFormat;
    f.GenericAccelerated = GenericAccelerated;
    return f;
}

//----------------------------------------------------------------------------------------------------------
// Keys

TsgFormatCompare FormatKeyCompare(uint8_t key) {
    // A null result is how SortByKeys recognises a key to skip, so unknown bytes in a key list do
    // no harm to the order.
    switch (key) {
    case fkDepth:
        return ByDepth;
    case fkColorBits:
        return ByColorBits;
    case fkAccelerated:
        return ByAccelerated;
    case fkSoftware:
        return BySoftware;
    case fkStencilBits:
        return ByStencilBits;
    case fkAlphaBits:
        return ByAlphaBits;
    case fkDoubleBuffer:
        return ByDoubleBuffer;
    case fkStereo:
        return ByStereo;
    default:
        return nullptr;
    }
}

//----------------------------------------------------------------------------------------------------------
// TsgPixelFormats

bool TsgPixelFormats::Enumerate() {
    LoadGLBinding();
    // The platform's own index goes into the record, so it survives the sorting that changes the
    // record's place in the list.
    for (const TPlatformPixelFormat& format : EnumeratePixelFormats())
        Add(std::make_unique<TsgPixelFormat>(format.Index, MakePixelFormatDescriptor(format)));
    return true;
}

void TsgPixelFormats::Sort(TsgFormatCompare compare) {
    // With fewer than two entries there is nothing to order, and without a compare function the
    // list stays as it is.
    if (Formats.size() < 2 || !compare) return;
    Compare = compare;
    // As long as Formats, so that MergeSort can use the same indices in both lists.
    Scratch.resize(Formats.size());
    MergeSort(0, Count() - 1);
    Scratch.clear();
    Scratch.shrink_to_fit();
    Compare = nullptr;
}

// Top-down over [first, last]; the lower half keeps the midpoint, and the upper half wins only when it
// strictly goes first, so equal entries keep their order.
void TsgPixelFormats::MergeSort(int first, int last) {
    if (first >= last) return;
    // For 0 to 4 the middle is 2, giving the halves 0 to 2 and 3 to 4.
    const int middle = first + (last - first) / 2;
    MergeSort(first, middle);
    MergeSort(middle + 1, last);
    // Both halves are sorted by now. Moving the pointers out leaves these slots of Formats null
    // until the merge below refills every one of them.
    for (int i = first; i <= last; ++i)
        Scratch[i] = std::move(Formats[i]);
    int lower = first, upper = middle + 1, out = first;
    while (lower <= middle && upper <= last) {
        if (Compare(*Scratch[lower], *Scratch[upper]) > 0)
            Formats[out++] = std::move(Scratch[upper++]);
        else
            Formats[out++] = std::move(Scratch[lower++]);
    }
    // At most one of these two loops has work left. What remains is already in order and must be
    // moved back, since Sort clears Scratch and would destroy it.
    while (lower <= middle)
        Formats[out++] = std::move(Scratch[lower++]);
    while (upper <= last)
        Formats[out++] = std::move(Scratch[upper++]);
}

void TsgPixelFormats::SortByKeys(const std::vector<uint8_t>& keys) {
    // Each stable pass keeps the earlier order among ties. With the keys fkColorBits,
    // fkDoubleBuffer, double-buffered formats come first, and within them those with more colour
    // bits.
    for (uint8_t key : keys) {
        if (TsgFormatCompare compare = FormatKeyCompare(key)) Sort(compare);
    }
}

TsgPixelFormat* TsgPixelFormats::GetFormat(int index) const {
    // The list keeps ownership. Sorting and adding move only the owning pointers, so a returned
    // record stays valid while the list lives, though its index may change.
    if (index < 0 || index >= Count()) return nullptr;
    return Formats[static_cast<size_t>(index)].get();
}

// Takes ownership at the end of the list, without sorting. The pointer must not be null, because
// MergeSort dereferences the entries it compares.
void TsgPixelFormats::Add(std::unique_ptr<TsgPixelFormat> format) {
    Formats.push_back(std::move(format));
}
