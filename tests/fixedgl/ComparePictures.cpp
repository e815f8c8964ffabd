// The two drawing paths of the comparison tests and the measure between their pictures.
#include "tests/fixedgl/ComparePictures.h"

#include "platform/GLContext.h"
#include "platform/Window.h"
#include "fixedgl/FixedGL.h"
#include "tools/png/PngWriter.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A window with a context current for the object's life.
class TDrawingContext {
public:
    // Each step needs the one before it: the window, then a context for it, then making that
    // current. When no context comes back, the && skips the last step and Ready stays false.
    TDrawingContext(int width, int height, bool es)
        : Window(std::make_unique<TPlatformWindow>("fixedgl test", width, height)) {
        Context = es ? CreateESContext(*Window) : CreateGLContext(*Window);
        Current = Context && MakeGLCurrent(Window.get(), Context);
    }
    // The context is released and deleted in the body, while the window is still there; members
    // are destroyed after the body has run.
    ~TDrawingContext() {
        MakeGLCurrent(nullptr, nullptr);
        DeleteGLContext(Context);
    }
    TDrawingContext(const TDrawingContext&) = delete;
    TDrawingContext& operator=(const TDrawingContext&) = delete;
    bool Ready() const { return Current; }

private:
    std::unique_ptr<TPlatformWindow> Window;
    TGLContextHandle Context = nullptr;
    bool Current = false;
};

} // namespace

// The picture stays 0 x 0 and without pixels when there is no context, which Compare counts as the
// largest difference.
TPicture DrawPlain(const std::function<void()>& draw, int width, int height) {
    TPicture picture;
    TDrawingContext context(width, height, false);
    if (!context.Ready()) return picture;
    draw();
    picture.Width = width, picture.Height = height;
    picture.Rgba.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // No buffers are swapped after drawing, so the scene is still in the back buffer. It must be
    // read before the context is destroyed on return.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.Rgba.data());
    return picture;
}

TPicture DrawThroughLayer(const std::function<void()>& draw, int width, int height) {
    TPicture picture;
    TDrawingContext context(width, height, true);
    // The order matters: the layer is started only once the ES context is current. `draw` has to
    // be a scene built on the layer's calls, since the plain ones belong to the other context.
    if (!context.Ready() || !FixedGLInit(GetGLProcAddress, width, height)) return picture;
    draw();
    picture.Width = width, picture.Height = height;
    picture.Rgba.resize(static_cast<size_t>(width) * height * 4);
    fgl_glReadBuffer(GL_BACK);
    fgl_glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.Rgba.data());
    // Shut down before returning, while the context is still current; the destructor takes it away
    // afterwards.
    FixedGLShutdown();
    return picture;
}

TPictureDifference Compare(const TPicture& a, const TPicture& b) {
    TPictureDifference d;
    // Pictures that are missing or differ in size get the worst values, so a failed drawing cannot
    // pass as a match.
    if (a.Rgba.size() != b.Rgba.size() || a.Rgba.empty()) {
        d.MeanAbsolute = 255.0, d.FarFraction = 1.0, d.Largest = 255;
        return d;
    }
    double sum = 0.0;
    size_t far = 0;
    const size_t pixels = a.Rgba.size() / 4;
    for (size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        // Alpha is left out of the measure. Differences of 3, 20 and 1 in one pixel add 24 to the
        // sum and make 20 its worst channel.
        for (int c = 0; c < 3; ++c) {
            const int delta = std::abs(a.Rgba[p * 4 + c] - b.Rgba[p * 4 + c]);
            sum += delta;
            worst = delta > worst ? delta : worst;
        }
        // Exactly 16 is still near; 17 is far.
        if (worst > 16) ++far;
        if (worst > d.Largest) d.Largest = worst;
    }
    d.MeanAbsolute = sum / (3.0 * static_cast<double>(pixels));
    d.FarFraction = static_cast<double>(far) / static_cast<double>(pixels);
    return d;
}

void KeepPictures(const std::string& name, const TPicture& plain, const TPicture& layer) {
    const char* directory = std::getenv("VELLUM_FIXEDGL_PICTURES");
    if (!directory || !*directory || plain.Rgba.empty() || layer.Rgba.empty()) return;
    const int w = plain.Width, h = plain.Height;
    // Three panels in a row, plain, layer and difference, so a line is 3 x w pixels of 3 bytes.
    // The layer's picture is read with the plain one's size: both must be equally large.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * 3 * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t from = (static_cast<size_t>(h - 1 - y) * w + x) * 4 + c;
                const size_t row = static_cast<size_t>(y) * w * 3 * 3;
                rgb[row + static_cast<size_t>(x) * 3 + c] = plain.Rgba[from];
                rgb[row + static_cast<size_t>(w + x) * 3 + c] = layer.Rgba[from];
                // The difference, magnified eight times.
                const int delta = std::abs(plain.Rgba[from] - layer.Rgba[from]) * 8;
                rgb[row + static_cast<size_t>(2 * w + x) * 3 + c] =
                    static_cast<uint8_t>(delta > 255 ? 255 : delta);
            }
    std::string error;
    // A picture that cannot be written is only reported; the comparison result does not depend on
    // it.
    if (!WritePng(std::string(directory) + "/" + name + ".png", w * 3, h, rgb, error))
        std::fprintf(stderr, "fixedgl: picture %s not written: %s\n", name.c_str(), error.c_str());
}

// Both limits are inclusive. At 800 x 600 up to 4800 of the 480000 pixels may be far off.
bool WithinTolerance(const TPictureDifference& d) {
    return d.MeanAbsolute <= 2.0 && d.FarFraction <= 0.01;
}
