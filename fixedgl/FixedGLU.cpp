// GLU's image calls, written to give libGLU's results for 8-bit pictures: scaling by a box filter over
// 16-bit values, mipmaps by halving with rounding.
#include "fixedgl/FixedGLState.h"

#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <vector>

// GLU 1.2 headers (Windows') lack it.
#ifndef GLU_INVALID_OPERATION
#define GLU_INVALID_OPERATION 100904
#endif

namespace {

// Box filter over values widened to 16 bits, as libGLU scales (an enlarging box wraps round the edges).
void ScaleInternal(int components, int widthIn, int heightIn, const std::vector<uint16_t>& in, int widthOut,
                   int heightOut, std::vector<uint16_t>& out) {
    out.assign(
        static_cast<size_t>(widthOut) * static_cast<size_t>(heightOut) * static_cast<size_t>(components), 0);
    // Exact halving on both axes stays in integers: the mean of each 2x2 block, with 2 added so
    // that it rounds to nearest. 10, 11, 11, 11 sum to 43, and 45 / 4 gives 11. The sum is an int,
    // so four values of 65535 still fit.
    if (widthIn == widthOut * 2 && heightIn == heightOut * 2) {
        for (int i = 0; i < heightOut; ++i)
            for (int j = 0; j < widthOut; ++j)
                for (int k = 0; k < components; ++k) {
                    auto at = [&](int y, int x) {
                        return in[(static_cast<size_t>(y) * widthIn + x) * components + k];
                    };
                    out[(static_cast<size_t>(i) * widthOut + j) * components + k] =
                        static_cast<uint16_t>((at(2 * i, 2 * j) + at(2 * i, 2 * j + 1) +
                                               at(2 * i + 1, 2 * j) + at(2 * i + 1, 2 * j + 1) + 2) /
                                              4);
                }
        return;
    }
    const float convy = static_cast<float>(heightIn) / heightOut,
                convx = static_cast<float>(widthIn) / widthOut;
    const float halfconvx = convx / 2, halfconvy = convy / 2;
    for (int i = 0; i < heightOut; ++i) {
        // The centre of the output row measured in input rows. Going from 4 rows to 3, convy is
        // 1.333 and row 0 is centred at 0.667.
        float y = convy * (i + 0.5f);
        float highy, lowy;
        // A shrinking box spans convy input rows, so neighbouring boxes meet without gaps.
        // Otherwise the box is one input row high: from 2 rows to 4, row 0 is centred at 0.25 and
        // covers -0.25 to 0.75. The two axes choose separately, so a picture may shrink in one and
        // grow in the other.
        if (heightIn > heightOut) {
            highy = y + halfconvy;
            lowy = y - halfconvy;
        } else {
            highy = y + 0.5f;
            lowy = y - 0.5f;
        }
        for (int j = 0; j < widthOut; ++j) {
            float x = convx * (j + 0.5f);
            float highx, lowx;
            if (widthIn > widthOut) {
                highx = x + halfconvx;
                lowx = x - halfconvx;
            } else {
                highx = x + 0.5f;
                lowx = x - 0.5f;
            }
            // Four slots, so components must not exceed 4.
            float totals[4] = {0, 0, 0, 0};
            float area = 0.0f;
            // From here y is a cursor walking down the box. It has to restart for each output
            // column, because the previous column left it at the bottom.
            y = lowy;
            int yint = static_cast<int>(std::floor(y));
            while (y < highy) {
                // An enlarging box can start at row -1 or end past the last row. Adding heightIn
                // before the modulo turns -1 into the last row, and heightIn itself becomes row 0.
                const int yindex = (yint + heightIn) % heightIn;
                // The share of this input row inside the box: up to the box's end if that comes
                // first, otherwise up to the next row. For a box from -0.25 to 0.75, row -1 weighs
                // 0.25 and row 0 weighs 0.75.
                const float ypercent = highy < yint + 1 ? highy - y : yint + 1 - y;
                x = lowx;
                int xint = static_cast<int>(std::floor(x));
                while (x < highx) {
                    const int xindex = (xint + widthIn) % widthIn;
                    const float xpercent = highx < xint + 1 ? highx - x : xint + 1 - x;
                    const float percent = xpercent * ypercent;
                    // The weights are summed as they are used, so the division below matches what
                    // was really added up, float rounding included.
                    area += percent;
                    const size_t at =
                        (static_cast<size_t>(xindex) + static_cast<size_t>(yindex) * widthIn) * components;
                    for (int k = 0; k < components; ++k)
                        totals[k] += in[at + k] * percent;
                    ++xint;
                    x = static_cast<float>(xint);
                }
                ++yint;
                y = static_cast<float>(yint);
            }
            const size_t at = (static_cast<size_t>(j) + static_cast<size_t>(i) * widthOut) * components;
            // The half is added before dividing, so it rounds to nearest when the area is 1 and
            // counts for less as the box grows: with an area of 4 it adds only 0.125.
            for (int k = 0; k < components; ++k)
                out[at + k] = static_cast<uint16_t>((totals[k] + 0.5f) / area);
        }
    }
}

// Client bytes (laid out by `store`) widened to 16 bits per component.
void Widen(const TFglPixelStore& store, int width, int height, int components, const void* data,
           std::vector<uint16_t>& out) {
    // The stride covers the client's whole row, padding included, while out is packed tight with
    // no gaps between rows.
    const size_t stride = FglRowStride(store, width, components);
    const uint8_t* start = static_cast<const uint8_t*>(data) + stride * static_cast<size_t>(store.SkipRows) +
                           static_cast<size_t>(store.SkipPixels) * static_cast<size_t>(components);
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(components));
    size_t n = 0;
    for (int row = 0; row < height; ++row) {
        const uint8_t* p = start + stride * static_cast<size_t>(row);
        // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and the full
        // range is used. Taking the high byte later gives the same value back: 200 becomes 51400,
        // and 51400 >> 8 is 200.
        for (int i = 0; i < width * components; ++i)
            out[n++] = static_cast<uint16_t>(p[i] * 257);
    }
}

// The way back from Widen: tight 16-bit values go into client memory laid out by `store`. Skipped
// rows, skipped pixels and row padding are stepped over and keep their old bytes.
void Narrow(const TFglPixelStore& store, int width, int height, int components,
            const std::vector<uint16_t>& in, void* data) {
    const size_t stride = FglRowStride(store, width, components);
    uint8_t* start = static_cast<uint8_t*>(data) + stride * static_cast<size_t>(store.SkipRows) +
                     static_cast<size_t>(store.SkipPixels) * static_cast<size_t>(components);
    size_t n = 0;
    for (int row = 0; row < height; ++row) {
        uint8_t* p = start + stride * static_cast<size_t>(row);
        for (int i = 0; i < width * components; ++i)
            p[i] = static_cast<uint8_t>(in[n++] >> 8);
    }
}

// libGLU's rounding of a side to a power of two: 3 goes up to 4, 5 down to 4, 6 up to 8.
int NearestPower(int value) {
    int power = 1;
    // Shifts until only the leading one or two bits are left: leading bits 11 round up, 10 round
    // down. 5 goes 5, 2, 1 and gives 4; 6 goes 6, 3 and gives 2 * 4 = 8. The value must be at
    // least 1, since 0 would never leave the loop.
    for (unsigned v = static_cast<unsigned>(value);; v >>= 1, power *= 2) {
        if (v == 1) return power;
        if (v == 3) return power * 4;
    }
}

// One mipmap step down from a tight level.
void Halve(int components, int width, int height, const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    // The caller passes sides that are powers of two, so halving drops no row or column; a side
    // already at 1 stays there. `out` is resized before `in` is read, so they must be different
    // vectors.
    const int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(components));
    auto at = [&](int y, int x, int k) { return in[(static_cast<size_t>(y) * width + x) * components + k]; };
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            for (int k = 0; k < components; ++k) {
                // A 2x2 block rounds to nearest, but a strip one pixel wide or high rounds down:
                // 10 and 11 give 10. A 1x1 level must not come here, as the last branch would read
                // a second row.
                unsigned value;
                if (width > 1 && height > 1)
                    value = (at(2 * i, 2 * j, k) + at(2 * i, 2 * j + 1, k) + at(2 * i + 1, 2 * j, k) +
                             at(2 * i + 1, 2 * j + 1, k) + 2) /
                            4;
                else if (width > 1)
                    value = (at(0, 2 * j, k) + at(0, 2 * j + 1, k)) / 2;
                else
                    value = (at(2 * i, 0, k) + at(2 * i + 1, 0, k)) / 2;
                out[(static_cast<size_t>(i) * w + j) * components + k] = static_cast<uint8_t>(value);
            }
}

} // namespace

GLint fgl_gluScaleImage(GLenum format, GLsizei wIn, GLsizei hIn, GLenum typeIn, const void* dataIn,
                        GLsizei wOut, GLsizei hOut, GLenum typeOut, GLvoid* dataOut) {
    const int components = FglComponents(format);
    if (!components) {
        FglUncovered("gluScaleImage", "format", format);
        return GLU_INVALID_ENUM;
    }
    if (typeIn != GL_UNSIGNED_BYTE || typeOut != GL_UNSIGNED_BYTE) {
        FglUncovered("gluScaleImage", "type", typeIn != GL_UNSIGNED_BYTE ? typeIn : typeOut);
        return GLU_INVALID_ENUM;
    }
    if (wIn < 0 || hIn < 0 || wOut < 0 || hOut < 0) return GLU_INVALID_VALUE;
    // An empty picture counts as success and leaves dataOut untouched. It also keeps zero sides
    // away from the divisions and modulos in ScaleInternal.
    if (wIn == 0 || hIn == 0 || wOut == 0 || hOut == 0) return 0;
    std::vector<uint16_t> in, out;
    // The input is read by the unpack settings and the result written by the pack settings, so the
    // two pictures may have different row layouts.
    Widen(Fgl.C.Unpack, wIn, hIn, components, dataIn, in);
    ScaleInternal(components, wIn, hIn, in, wOut, hOut, out);
    Narrow(Fgl.C.Pack, wOut, hOut, components, out, dataOut);
    return 0;
}

GLint fgl_gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* data) {
    if (!FglReady("gluBuild2DMipmaps")) return GLU_INVALID_OPERATION;
    if (target != GL_TEXTURE_2D) {
        FglUncovered("gluBuild2DMipmaps", "target", target);
        return GLU_INVALID_ENUM;
    }
    const int components = FglComponents(format);
    const GLenum base = FglBaseFormat(internalFormat);
    // The levels are uploaded in the base format with the client's components as they are, so the
    // internal format must reduce to the same base as the data's format.
    if (!components || !base || base != FglBaseFormat(static_cast<GLint>(format)) ||
        type != GL_UNSIGNED_BYTE) {
        FglUncovered("gluBuild2DMipmaps", type != GL_UNSIGNED_BYTE ? "type" : "format",
                     type != GL_UNSIGNED_BYTE ? type : format);
        return GLU_INVALID_ENUM;
    }
    if (width < 1 || height < 1) return GLU_INVALID_VALUE;
    FglChange();
    int maxSize = 0;
    Fgl.Es.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ++Fgl.Counters.Queries;
    int w = NearestPower(width), h = NearestPower(height);
    // Both sides halve together, which keeps the proportions until one reaches 1: 4096x1024 under
    // a limit of 2048 becomes 2048x512. Without the maxSize > 0 test, a limit left at 0 would loop
    // forever, since sides stop at 1.
    while ((w > maxSize || h > maxSize) && maxSize > 0)
        w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1;

    std::vector<uint8_t> level(static_cast<size_t>(w) * static_cast<size_t>(h) *
                               static_cast<size_t>(components));
    // No scaling is needed here. Widening only removes the client's row layout, and the high byte
    // returns each component unchanged.
    if (w == width && h == height) {
        std::vector<uint16_t> wide;
        Widen(Fgl.C.Unpack, width, height, components, data, wide);
        for (size_t i = 0; i < wide.size(); ++i)
            level[i] = static_cast<uint8_t>(wide[i] >> 8);
    } else {
        FglApproximated("gluBuild2DMipmaps",
                        "a side that is not a power of two is scaled by gluScaleImage's filter, "
                        "not libGLU's own for mipmaps");
        std::vector<uint16_t> in, out;
        Widen(Fgl.C.Unpack, width, height, components, data, in);
        // One pass goes straight to the final size, including any reduction to the texture limit.
        ScaleInternal(components, width, height, in, w, h, out);
        for (size_t i = 0; i < out.size(); ++i)
            level[i] = static_cast<uint8_t>(out[i] >> 8);
    }
    std::vector<uint8_t> next;
    // Uploads first and halves after, so the 1x1 level is sent before the loop ends and is never
    // halved. A 4x2 picture gives 4x2, 2x1 and 1x1 as levels 0 to 2. The sides change only after
    // Halve, which needs the size of the level it reads.
    for (int n = 0;; ++n) {
        FglUploadLevel(n, base, w, h, level.data());
        if (w == 1 && h == 1) break;
        Halve(components, w, h, level, next);
        level.swap(next);
        w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1;
    }
    return 0;
}
