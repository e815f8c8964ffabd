// The texture map node: one picture, scaled to its texture size, uploaded once with mipmaps and bound
// whenever the node acts.
#pragma once

#include "engine/TGALoader.h"
#include "engine/Tree.h"

#include <cstdint>
#include <memory>
#include <string>

class TStream;

class TsgTexmap : public TsgTree {
public:
    explicit TsgTexmap(int32_t tag = 0);
    // Deletes the texture object when the context it was made in is current. With no context current (the
    // device gone at the end of the run) there is nothing to delete it from: the context took it along.
    ~TsgTexmap() override;

    // Width and height above 0 fix the texture size; 0 or less takes the picture's own size rounded up to
    // a power of two. All loads return false and leave the node unchanged when nothing could be read.
    // LoadFromFile accepts only names ending in ".tga", in any letter case.
    bool LoadFromFile(const std::string& fileName, int32_t width, int32_t height);
    bool LoadTGAFile(const std::string& fileName, int32_t width, int32_t height);
    bool LoadTGAStream(TStream& stream, int32_t width, int32_t height,
                       const std::string& sourceName = "stream");
    // Keeps a copy scaled to the texture size and sets PixelFormat from its depth; the argument stays the
    // caller's. A picture that cannot be stored leaves both the old picture and PixelFormat as they were.
    void SetImage(const TPixelPicture& picture, int32_t width, int32_t height);

    void SetLinearFilter(bool value) { LinearFilter = value; }
    void SetWrapRepeat(bool value) { WrapRepeat = value; }

    // Creates the texture object and uploads the picture with mipmaps; call once, with a context current.
    bool Prepare();
    // Uploads the picture into the bound texture object unless the node is prepared.
    bool DrawTexture();
    // Binds the texture (and uploads while unprepared), then visits the children.
    bool Action() override;

    uint32_t GetTextureName() const { return TextureName; }
    bool GetLinearFilter() const { return LinearFilter; }
    bool GetWrapRepeat() const { return WrapRepeat; }
    bool GetMipmapped() const { return Mipmapped; }
    const TPixelPicture* GetPicture() const { return Picture.get(); }

    // GL_ALPHA, GL_RGB or GL_RGBA; users may preset it, a load of a supported depth overwrites it.
    int32_t PixelFormat = 0;

private:
    uint32_t TextureName = 0;
    uint64_t TextureContext = 0; // the context the texture object was made in (CurrentGLContextId)
    bool LinearFilter = false;
    bool WrapRepeat = false;
    bool Mipmapped = false;
    std::unique_ptr<TPixelPicture> Picture;
};

// The texture size for a picture side: the side itself when it is a power of two, else the next larger
// power of two; a requested size above 0 wins.
int32_t TextureSide(int32_t pictureSide, int32_t requested);
