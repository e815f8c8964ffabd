// The edit mode's drawing over the demo's frame: lines of text in the engine's built-in font on a dark
// band, and the frame held on screen while the show is paused.
#pragma once

#include "contract/DemoFacts.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TsgTextCanvas;
class TPlatformWindow;

// The overlay's screen: lines of its font at its scale across and down the 800 x 600 window.
constexpr size_t kOverlayColumns = 66;
constexpr size_t kOverlayRows = 28;

// "... and 99 980 more": how many of something the overlay or the log leaves out, digits grouped in threes.
void FormatMore(char* out, size_t size, size_t count);

// Puts the first `errors` of `total` into `lines` from line `first` on, each wrapped at a space to the
// overlay's width, as many as fit on the screen; when not all fit, the last line says how many more there
// are. Lines keep their storage. Returns the number of lines in use.
size_t LayOutErrors(const std::vector<std::string>& errors, size_t total, size_t first,
                    std::vector<std::string>& lines);

// Both draw with every GL state they touch saved and given back, so the parts' next frame starts from the
// state it would have found without them.
class TEditOverlay {
public:
    // Needs the current rendering context (uploads the font, leaving the context's state as it was).
    explicit TEditOverlay(TPlatformWindow& window);
    ~TEditOverlay();

    // The text, one entry per line, set freely between draws; strings keep their storage across frames.
    std::vector<std::string> Lines;
    // Lines from this one on are drawn on a red band (errors).
    size_t FirstErrorLine = SIZE_MAX;

    void Draw();

private:
    std::unique_ptr<TsgTextCanvas> Text;
    int Width = kScreenWidth, Height = kScreenHeight;
};

// Clears the frame to black, whatever the parts left set (the edit mode past the end mark).
void ClearFrame();

// The frame as it was drawn when the show was paused, copied from the back buffer and drawn again.
class TFrozenFrame {
public:
    TFrozenFrame(int width, int height) : Width(width), Height(height) {}
    ~TFrozenFrame();
    // Copies the back buffer as it is now (the parts' frame, before anything is drawn over it).
    void Capture();
    // Covers the frame with the copy.
    void Draw() const;

private:
    int Width, Height;
    unsigned Texture = 0; // a power-of-two texture holding the frame in its lower left corner
    int TextureSize = 0;
};
