// The OpenGL device: the chosen pixel format on the demo's window, its rendering context, buffer swaps,
// screenshots, and the display-mode changer it owns.
#pragma once

#include "engine/PixelFormats.h"
#include "engine/ResChange.h"
#include "engine/Tree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPlatformWindow;

class TsgDevice : public TsgTree {
public:
    TsgDevice();
    ~TsgDevice() override;

    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void Present() {}

    TResChange& GetDisplayMode() { return *DisplayMode; }

protected:
    // The display goes back to the user's mode, then the children go: what a device's own teardown
    // runs before it lets go of its context.
    void DestroyDisplayModeAndChildren();

    std::unique_ptr<TResChange> DisplayMode;
};

class TsgOpengl : public TsgDevice {
public:
    TsgOpengl() = default;
    ~TsgOpengl() override;

    // Loads the GLU library by name, chooses the format by the keys (last key most significant), sets it on
    // the window, creates the context and makes it current. A GLU library that cannot be loaded whole raises
    // EDemoError naming it. Otherwise reports nothing: without formats, or when the window (or its context)
    // cannot be made, the device stays without a context and GetContextError says why.
    void Initialize(TPlatformWindow& window, const std::vector<uint8_t>& keys);
    // The same with another GLU library file than the platform's own (empty: the platform's).
    void Initialize(TPlatformWindow& window, const std::vector<uint8_t>& keys, const std::string& gluLibrary);
    void Activate() override;
    void Deactivate() override;
    // Swaps the buffers; with swap control the swap waits for the display refresh.
    void Present() override;
    // The current GL viewport as rows from the bottom up, 4 bytes per pixel (red, green, blue, alpha).
    void ReadPixels(int& width, int& height, std::vector<uint8_t>& buffer);
    // Writes the back buffer as an uncompressed 32-bit bottom-up BMP file; a file that cannot be created
    // raises the stream layer's error.
    void SaveScreenshot(const std::string& fileName);

    bool HasContext() const { return RenderContext != nullptr; }
    // Why the last Initialize left the device without a context ("cannot create window: ..."); empty
    // otherwise.
    const std::string& GetContextError() const { return ContextError; }
    const TsgPixelFormats& GetPixelFormats() const { return PixelFormats; }

private:
    TsgPixelFormats PixelFormats;
    void* RenderContext = nullptr;
    TPlatformWindow* Window = nullptr; // not owned
    std::string ContextError;
};
