// The texture map node: loading, scaling to a power-of-two texture, the one-time upload and binding.
#include "engine/Texmap.h"

#include "engine/GLError.h"
#include "platform/OpenGL.h"

#include "platform/GLContext.h"
#include "platform/Log.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// The GL format for a picture depth, or 0 for a depth the texmap cannot upload.
GLint FormatForDepth(int bitsPerPixel) {
    // Whole bytes per pixel decide: 8 bits give 1 and an alpha-only texture, 24 give 3, 32 give 4.
    // A 16-bit picture gives 2 and lands in the default, which SetImage takes as a refusal.
    switch (bitsPerPixel / 8) {
    case 1:
        return GL_ALPHA;
    case 3:
        return GL_RGB;
    case 4:
        return GL_RGBA;
    default:
        return 0;
    }
}

bool HasTgaExtension(const std::string& fileName) {
    // Separators are searched along with the dot, so a dot in a directory name does not count: in
    // "maps.tga/readme" the last match is the slash, and the name is refused.
    const size_t dot = fileName.find_last_of("./\\");
    if (dot == std::string::npos || fileName[dot] != '.') return false;
    std::string extension = fileName.substr(dot);
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char may hold for non-ASCII letters.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ".TGA";
}

// gluScaleImage reads the pack and unpack modes from GL: tight rows are needed for 1- and 3-byte pixels,
// or it reads and writes past the ends of the buffers.
bool ScaleImage(GLenum format, const TPixelPicture& from, TPixelPicture& to) {
    if (!GLBindingLoaded() && !LoadGLBinding()) {
        Log("texmap", "GLU is not available, cannot scale a picture");
        return false;
    }
    // The caller's pixel store modes are saved here and come back at the pop below, which runs
    // whether or not the scaling succeeded.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    for (GLenum mode : {GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT})
        glPixelStorei(mode, 1);
    for (GLenum mode : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_UNPACK_ROW_LENGTH,
                        GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS})
        glPixelStorei(mode, 0);
    // GLU writes straight into the target buffer, so the caller must have sized it for the target
    // width, height and depth beforehand. A result of 0 means success.
    const GLint result = gluScaleImage(format, from.Width, from.Height, GL_UNSIGNED_BYTE, from.Pixels.data(),
                                       to.Width, to.Height, GL_UNSIGNED_BYTE, to.Pixels.data());
    glPopClientAttrib();
    return result == 0;
}

} // namespace

int32_t TextureSide(int32_t pictureSide, int32_t requested) {
    if (requested > 0) return requested;
    // 1 << 30 is the largest power of two an int32_t holds; a larger side would make the loop
    // below shift past it. The 0 returned here makes SetImage refuse the picture.
    if (pictureSide <= 0 || pictureSide > (1 << 30)) return 0;
    int32_t side = 1;
    // A side of 100 doubles from 1 up to 128; a side of 64 stops at 64 and stays unscaled.
    while (side < pictureSide)
        side <<= 1;
    return side;
}

TsgTexmap::TsgTexmap(int32_t tag) : TsgTree(tag) {}

TsgTexmap::~TsgTexmap() {
    // A texture name is only a number within its context; in another context the same number may
    // belong to a different texture.
    if (TextureName != 0 && TextureContext != 0 && TextureContext == CurrentGLContextId())
        glDeleteTextures(1, &TextureName);
}

//----------------------------------------------------------------------------------------------------------
// Loading and scaling

bool TsgTexmap::LoadFromFile(const std::string& fileName, int32_t width, int32_t height) {
    if (!HasTgaExtension(fileName)) return false;
    return LoadTGAFile(fileName, width, height);
}

bool TsgTexmap::LoadTGAFile(const std::string& fileName, int32_t width, int32_t height) {
    std::unique_ptr<TTGAImage> image = ReadTGAFile(fileName);
    if (!image) return false;
    SetImage(ConvertTGA(*image), width, height);
    return true;
}

bool TsgTexmap::LoadTGAStream(TStream& stream, int32_t width, int32_t height, const std::string& sourceName) {
    std::unique_ptr<TTGAImage> image = ReadTGAStream(stream, sourceName);
    if (!image) return false;
    SetImage(ConvertTGA(*image), width, height);
    return true;
}

void TsgTexmap::SetImage(const TPixelPicture& picture, int32_t width, int32_t height) {
    // The format changes only with the picture: a new format over the old picture would upload it wrongly.
    const GLint format = FormatForDepth(picture.BitsPerPixel);
    if (format == 0) return; // no upload format for this depth: keep what the node had

    // Only a picture whose buffer matches its size is scaled; anything else would be read out of bounds.
    int32_t sourceBytes = 0;
    // The order matters: PictureByteSize fills sourceBytes before the buffer is compared with it.
    // A 3 x 2 picture of 24 bits must hold exactly 18 bytes.
    if (picture.Width <= 0 || picture.Height <= 0 ||
        !PictureByteSize(picture.Width, picture.Height, picture.BitsPerPixel, sourceBytes) ||
        picture.Pixels.size() != static_cast<size_t>(sourceBytes))
        return;

    // The new picture is built apart and put in place only at the end, so each early return below
    // leaves the old one whole.
    auto scaled = std::make_unique<TPixelPicture>();
    // Each side is settled on its own: a 100 x 60 picture with a requested width of 0 and height
    // of 32 becomes 128 x 32.
    scaled->Width = TextureSide(picture.Width, width);
    scaled->Height = TextureSide(picture.Height, height);
    scaled->BitsPerPixel = picture.BitsPerPixel;
    int32_t targetBytes = 0;
    if (scaled->Width <= 0 || scaled->Height <= 0 ||
        !PictureByteSize(scaled->Width, scaled->Height, scaled->BitsPerPixel, targetBytes)) {
        Log("texmap", "texture size %d x %d is too large", scaled->Width, scaled->Height);
        return;
    }
    // With equal sizes the bytes are copied as they are, and GLU is not needed.
    if (scaled->Width == picture.Width && scaled->Height == picture.Height) {
        scaled->Pixels = picture.Pixels;
    } else {
        scaled->Pixels.assign(static_cast<size_t>(targetBytes), 0);
        if (!ScaleImage(static_cast<GLenum>(format), picture, *scaled)) return;
    }
    // Picture and format change together, since the upload reads the bytes by PixelFormat. A
    // texture object that already exists keeps its old content until Prepare runs again.
    Picture = std::move(scaled);
    PixelFormat = format;
}

//----------------------------------------------------------------------------------------------------------
// Upload and binding

bool TsgTexmap::DrawTexture() {
    // Once prepared, nothing is uploaded and no parameter is set, so later changes of filter, wrap
    // or picture wait for the next Prepare.
    if (TextureName != 0) {
        CheckGLError("TsgTexmap.DrawTexture_1");
        return CheckGLError("TsgTexmap.DrawTexture_4") == 0;
    }
    // Wrap and filter settings go to whichever texture object is bound, so the caller must bind
    // first, as Prepare and Action do.
    const GLint wrap = WrapRepeat ? GL_REPEAT : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    CheckGLError("TsgTexmap.DrawTexture_2");
    if (LinearFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Only minification can use the reduced levels; magnification reads the full-size level,
        // so its filter has no mipmap form.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        Mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    CheckGLError("TsgTexmap.DrawTexture_3");
    // Rows are stored without padding. Under GL's default alignment of 4, a 2-pixel-wide alpha row
    // would be read as 4 bytes instead of 2.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    CheckGLError("hej");
    if (Picture) {
        if (Mipmapped && (GLBindingLoaded() || LoadGLBinding())) {
            gluBuild2DMipmaps(GL_TEXTURE_2D, PixelFormat, Picture->Width, Picture->Height,
                              static_cast<GLenum>(PixelFormat), GL_UNSIGNED_BYTE, Picture->Pixels.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, PixelFormat, Picture->Width, Picture->Height, 0,
                         static_cast<GLenum>(PixelFormat), GL_UNSIGNED_BYTE, Picture->Pixels.data());
        }
    }
    return CheckGLError("TsgTexmap.DrawTexture_4") == 0;
}

bool TsgTexmap::Prepare() {
    // Set before DrawTexture, which picks both the minifying filter and the kind of upload by it.
    Mipmapped = true;
    if (TextureName != 0) { // a second Prepare replaces the texture object instead of leaking an empty one
        if (TextureContext == CurrentGLContextId()) glDeleteTextures(1, &TextureName);
        TextureName = 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    DrawTexture();
    // Stored only after DrawTexture, which returns without uploading as soon as TextureName is not
    // 0. For the same reason an old name is cleared above.
    TextureName = name;
    TextureContext = CurrentGLContextId();
    return CheckGLError("TsgTexmap.Prepare") == 0;
}

bool TsgTexmap::Action() {
    CheckGLError("TsgTexmap.Action_1");
    // While unprepared the name is 0, so GL's default texture is bound and DrawTexture uploads
    // into it at each call.
    glBindTexture(GL_TEXTURE_2D, TextureName);
    CheckGLError("TsgTexmap.Action_2");
    const bool result = DrawTexture();
    // The children come after the binding, so they draw with this texture; the returned result
    // covers the texture alone.
    TsgTree::Action();
    return result;
}
