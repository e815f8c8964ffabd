// The OpenGL device over the platform's windows and contexts; screenshots as BMP files.
#include "engine/Device.h"

#include "platform/AtomicFile.h"
#include "platform/DemoError.h"
#include "platform/GLContext.h"
#include "platform/OpenGL.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstring>

namespace {

void PutU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}

} // namespace

//----------------------------------------------------------------------------------------------------------
// TsgDevice

TsgDevice::TsgDevice() : DisplayMode(std::make_unique<TResChange>()) {}

TsgDevice::~TsgDevice() {
    DestroyDisplayModeAndChildren();
}

void TsgDevice::DestroyDisplayModeAndChildren() {
    DisplayMode.reset();
    DestroyChildren();
}

//----------------------------------------------------------------------------------------------------------
// TsgOpengl

TsgOpengl::~TsgOpengl() {
    DestroyDisplayModeAndChildren();
    if (RenderContext) DeleteGLContext(RenderContext);
    RenderContext = nullptr;
}

void TsgOpengl::Initialize(TPlatformWindow& window, const std::vector<uint8_t>& keys) {
    Initialize(window, keys, {});
}

void TsgOpengl::Initialize(TPlatformWindow& window, const std::vector<uint8_t>& keys,
                           const std::string& gluLibrary) {
    Window = &window;
    DisplayMode->SetWindow(&window);
    // Without GLU the projection stays identity and mipmapped textures stay incomplete: nothing would look
    // as it should, so the run ends here.
    if (!LoadGLBinding(gluLibrary)) throw EDemoError(GLBindingError());
    PixelFormats.Enumerate();
    PixelFormats.SortByKeys(keys);
    const TsgPixelFormat* chosen = PixelFormats.GetFormat(0);
    if (chosen && SetWindowPixelFormat(window, chosen->ToPlatform())) RenderContext = CreateGLContext(window);
    if (!RenderContext) {
        // A window that could not be made has no formats either: its own reason says more.
        ContextError = window.GetError();
        if (ContextError.empty()) {
            ContextError =
                chosen ? "the window refuses its pixel format" : "no OpenGL pixel formats on this display";
        }
        return;
    }
    ContextError.clear();
    // Making the context current reads its version and extensions into GLCaps.
    Activate();
    if (GLCaps.SwapControl) SetSwapInterval(1);
    glEnable(GL_DEPTH_TEST);
}

void TsgOpengl::Activate() {
    if (!Window || !RenderContext) return;
    MakeGLCurrent(Window, RenderContext);
}

void TsgOpengl::Deactivate() {
    MakeGLCurrent(nullptr, nullptr);
}

void TsgOpengl::Present() {
    if (Window) SwapWindowBuffers(*Window);
}

void TsgOpengl::ReadPixels(int& width, int& height, std::vector<uint8_t>& buffer) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
    buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_RED_BIAS, 0.0f);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    glPixelTransferf(GL_BLUE_BIAS, 0.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);
    glReadPixels(viewport[0], viewport[1], width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
}

void TsgOpengl::SaveScreenshot(const std::string& fileName) {
    glReadBuffer(GL_BACK);
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ReadPixels(width, height, pixels);

    // Bottom-up rows, so GL's first row (the bottom one) is stored first; each pixel as blue, green, red, 0.
    const size_t imageSize = pixels.size();
    constexpr size_t headerSize = 14 + 40;
    std::vector<uint8_t> file(headerSize + imageSize, 0);
    uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    PutU32(h + 2, static_cast<uint32_t>(file.size()));
    PutU32(h + 10, headerSize);
    PutU32(h + 14, 40);
    PutU32(h + 18, static_cast<uint32_t>(width));
    PutU32(h + 22, static_cast<uint32_t>(height));
    PutU16(h + 26, 1);  // planes
    PutU16(h + 28, 32); // bits per pixel
    PutU32(h + 30, 0);  // uncompressed
    PutU32(h + 34, static_cast<uint32_t>(imageSize));
    uint8_t* out = h + headerSize;
    for (size_t i = 0; i < imageSize; i += 4) {
        out[i + 0] = pixels[i + 2];
        out[i + 1] = pixels[i + 1];
        out[i + 2] = pixels[i + 0];
        out[i + 3] = 0;
    }
    // Whole or not at all, as every output file: never through a link nor onto a FIFO that would hold the
    // show until someone reads it.
    TAtomicFile bmp(fileName);
    if (!bmp.IsOpen()) throw EDemoError::CannotCreateFile(fileName, bmp.GetError());
    std::fwrite(file.data(), 1, file.size(), bmp.GetStream()); // a failed write fails the commit
    if (!bmp.Commit()) throw EDemoError::CannotCreateFile(fileName, bmp.GetError());
}
