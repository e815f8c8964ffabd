// Draws Dear ImGui's draw lists with OpenGL 1.1 calls through our GL binding (platform/OpenGL.h), so the
// panel draws wherever the show does, FixedGL included.
#pragma once

struct ImDrawData;

class TPanelPainter {
public:
    // Needs the current rendering context and ImGui's context: uploads its font atlas.
    TPanelPainter();
    ~TPanelPainter();
    TPanelPainter(const TPanelPainter&) = delete;
    TPanelPainter& operator=(const TPanelPainter&) = delete;

    // Draws over the frame with every GL state it touches saved and given back.
    void Render(const ImDrawData& data);

private:
    unsigned FontTexture = 0;
};
