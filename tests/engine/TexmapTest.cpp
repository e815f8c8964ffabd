// Tests of the texture map node on a real context: loading, scaling, and the texture state it leaves.
#include "tests/engine/TgaFixture.h"

#include "engine/GLError.h"
#include "engine/Texmap.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Runs the texture map node against a real GL context and compares both the picture it keeps and
// the texture state GL reports. A picture enters through LoadFromFile, LoadTGAStream or SetImage,
// is scaled if needed, and is then uploaded by Prepare, or by Action when it was never prepared.
// The fixture owns the context, a scratch folder and a message reporter that collects errors, and
// a test fails at the end if anything was reported. Texture queries read whatever is bound in the
// current context, so the order of binds and calls matters.
class TexmapTest : public testing::Test {
protected:
    void SetUp() override {
        // The lambda holds a pointer to this fixture, so the previous reporter has to be put back
        // before the fixture is destroyed. TearDown does that.
        PreviousReporter = SetMessageReporter([this](const std::string& caption, const std::string& text) {
            Errors.push_back(caption + ": " + text);
        });
        ASSERT_FALSE(Scratch.Path.empty()); // one folder per test: ctest runs them in parallel
        Dir = Scratch.Path;
    }
    void TearDown() override {
        // Failed loads in these tests are expected to return false without raising a message
        // through the reporter.
        EXPECT_THAT(Errors, testing::IsEmpty());
        SetMessageReporter(PreviousReporter);
    }

    std::string WriteTga(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (Dir / name).string();
        WriteBytes(path, bytes);
        return path;
    }

    // Asks about the texture bound at this moment, not about a particular node, so the caller must
    // have the right one bound.
    static GLint TexParameter(GLenum name) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
    // A level that was never defined reports a width and height of 0, which is how the upload test
    // tells how many mipmaps exist.
    static GLint LevelParameter(GLint level, GLenum name) {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
        return value;
    }

    // Declared first, so it is destroyed last. Nodes local to a test body are gone before it,
    // while their context still exists.
    TGLTestContext Context;
    TMessageReporter PreviousReporter;
    std::vector<std::string> Errors;
    TScratchFolder Scratch{"vellum-texmap"};
    std::filesystem::path Dir;
};

} // namespace

//----------------------------------------------------------------------------------------------------------
// Loading and scaling

TEST_F(TexmapTest, LoadFromFileAcceptsOnlyTheTgaExtensionInAnyCase) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // The bytes are a valid picture in each case, so only the name can cause a refusal. Two traps
    // are a .tga in the middle of the name and a name that ends in tga without a dot.
    const Case cases[] = {{"a.tga", true},      {"b.Tga", true},  {"C.TGA", true},
                          {"d.tga.bak", false}, {"e.bmp", false}, {"ftga", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTga(c.name, SolidTgaBytes(4, 2, 32, 1, 2, 3, 4));
        TsgTexmap texmap;
        // An impossible format as a marker: if it is still there afterwards, the refused load did
        // not touch the field.
        texmap.PixelFormat = 12345;
        EXPECT_EQ(texmap.LoadFromFile(path, 0, 0), c.accepted);
        EXPECT_EQ(texmap.PixelFormat, c.accepted ? GL_RGBA : 12345);
        EXPECT_EQ(texmap.GetPicture() != nullptr, c.accepted);
    }
}

TEST_F(TexmapTest, FailedLoadLeavesTheNodeUnchanged) {
    TsgTexmap texmap;
    ASSERT_TRUE(texmap.LoadFromFile(WriteTga("first.tga", SolidTgaBytes(2, 2, 24, 1, 2, 3)), 0, 0));
    std::vector<uint8_t> compressed = SolidTgaBytes(2, 2, 32, 9, 9, 9);
    // Byte 2 of a TGA header is the image type, and 10 means run-length encoded colour. The rest
    // of the file stays well formed, so the type alone causes the refusal.
    compressed[2] = 10;
    // Diagnostics from the expected failures are swallowed and dropped. The test does not pin
    // their wording.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(texmap.LoadFromFile(WriteTga("second.tga", compressed), 0, 0));
    EXPECT_FALSE(texmap.LoadFromFile((Dir / "missing.tga").string(), 0, 0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(texmap.PixelFormat, GL_RGB);
    ASSERT_NE(texmap.GetPicture(), nullptr);
    // Four pixels of three bytes from the first file. Format and pixels are both checked because a
    // half-finished load could replace one without the other.
    EXPECT_EQ(texmap.GetPicture()->Pixels, (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
}

TEST_F(TexmapTest, PictureThatCannotBeStoredKeepsTheFormatOfTheOneThatIs) {
    // A 32-bit picture refused after a 24-bit one: the RGB picture uploaded as RGBA would be read past its
    // end.
    const std::vector<uint8_t> rgb = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    // The two rows enter by different routes. A 2 x 2 picture at 32 bits needs 16 bytes and gets
    // 12, and a requested size of 65536 x 65536 comes to 2^32 pixels.
    const struct {
        const char* what;
        std::function<void(TsgTexmap&)> second;
    } cases[] = {
        {"pixels fewer than its size",
         [](TsgTexmap& t) {
             t.SetImage({2, 2, 32, std::vector<uint8_t>(12, 9)}, 0, 0);
         }},
        {"texture size too large",
         [](TsgTexmap& t) {
             const std::vector<uint8_t> bytes = SolidTgaBytes(2, 2, 32, 9, 9, 9, 9);
             TMemoryStream stream(bytes.data(), bytes.size());
             t.LoadTGAStream(stream, 1 << 16, 1 << 16);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TsgTexmap texmap;
        texmap.SetImage({2, 2, 24, rgb}, 0, 0);
        testing::internal::CaptureStderr();
        c.second(texmap);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(texmap.PixelFormat, GL_RGB);
        ASSERT_NE(texmap.GetPicture(), nullptr);
        EXPECT_EQ(texmap.GetPicture()->BitsPerPixel, 24);

        // Uploading is the real check, as it combines the kept format with the kept pixels.
        // Prepare leaves the texture bound, which the queries below depend on.
        ASSERT_TRUE(texmap.Prepare());
        EXPECT_EQ(LevelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
        std::vector<uint8_t> level0(12, 0);
        // A row is 6 bytes. With the default alignment of 4, GL would start the second row at byte
        // 8 and write up to byte 14 of a 12-byte buffer. The default is put back after the read.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, level0.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_EQ(level0, rgb);
    }
}

TEST_F(TexmapTest, ScalesToPowerOfTwoOrRequestedSizeKeepingTheColour) {
    // Odd row lengths (101 x 3 bytes) only come out right with tight pixel rows while scaling.
    struct Case {
        // A requested size of 0 means that side is chosen by the node.
        int width, height, bits;
        int32_t requestedWidth, requestedHeight;
        int32_t textureWidth, textureHeight;
        GLint format;
    };
    // A side left at 0 goes up to the next power of two, not to the nearest: 5 becomes 8 although
    // 4 is closer. Sides that already are powers of two, including 1, stay. The two sides are
    // handled separately, so 300 x 200 with only a width of 512 requested becomes 512 x 256.
    const Case cases[] = {
        {100, 60, 24, 0, 0, 128, 64, GL_RGB},    {300, 200, 32, 512, 0, 512, 256, GL_RGBA},
        {256, 256, 8, 0, 0, 256, 256, GL_ALPHA}, {640, 480, 24, 512, 256, 512, 256, GL_RGB},
        {101, 3, 24, 0, 0, 128, 4, GL_RGB},      {5, 7, 8, 0, 16, 8, 16, GL_ALPHA},
        {1, 1, 32, 0, 0, 1, 1, GL_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
        TsgTexmap texmap;
        texmap.PixelFormat = c.format == GL_RGBA ? GL_RGB : GL_RGBA; // the depth decides, not the preset
        TMemoryStream stream;
        const std::vector<uint8_t> bytes = SolidTgaBytes(c.width, c.height, c.bits, 200, 100, 50, 25);
        stream.Write(bytes.data(), bytes.size());
        // Rewinds the stream, so that loading starts at the header that was just written.
        stream.SetPosition(0);
        ASSERT_TRUE(texmap.LoadTGAStream(stream, c.requestedWidth, c.requestedHeight));
        EXPECT_EQ(texmap.PixelFormat, c.format);
        const TPixelPicture* picture = texmap.GetPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width, c.textureWidth);
        EXPECT_EQ(picture->Height, c.textureHeight);
        // An 8-bit picture has a single channel, which comes from the fourth value given to the
        // fixture, hence 25.
        const std::vector<uint8_t> colour = c.bits == 8    ? std::vector<uint8_t>{25}
                                            : c.bits == 24 ? std::vector<uint8_t>{200, 100, 50}
                                                           : std::vector<uint8_t>{200, 100, 50, 25};
        // The exact size proves that rows carry no padding. The loop below depends on that when it
        // finds the channel from the byte index alone.
        ASSERT_EQ(picture->Pixels.size(), size_t(c.textureWidth) * size_t(c.textureHeight) * colour.size());
        // Mismatches are counted and checked once, because a check per byte could print up to 512
        // x 256 x 4 = 524288 failures.
        size_t wrong = 0;
        for (size_t i = 0; i < picture->Pixels.size(); ++i)
            wrong += picture->Pixels[i] != colour[i % colour.size()];
        EXPECT_EQ(wrong, 0u);
    }
}

//----------------------------------------------------------------------------------------------------------
// Upload and binding

TEST_F(TexmapTest, UploadSetsSizeFormatFiltersWrapAndMipmaps) {
    struct Case {
        bool prepare, linear, repeat;
        GLint minFilter, magFilter, wrap;
        int levels; // defined mipmap levels of an 8 x 4 picture
    };
    // An 8 x 4 picture has four levels: 8 x 4, 4 x 2, 2 x 1 and 1 x 1. Prepare builds them even
    // with the nearest filter, which doesn't use them. Without Prepare only level 0 exists, so the
    // minifying filter must be one without mipmaps, or the texture would be incomplete.
    const Case cases[] = {
        {true, true, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, 4},
        {true, false, false, GL_NEAREST, GL_NEAREST, GL_CLAMP, 4},
        {false, true, false, GL_LINEAR, GL_LINEAR, GL_CLAMP, 1},    // loaded only: Action uploads into
        {false, false, true, GL_NEAREST, GL_NEAREST, GL_REPEAT, 1}, // texture 0, without mipmaps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "prepare " << c.prepare << " linear " << c.linear << " repeat " << c.repeat);
        TsgTexmap texmap;
        texmap.SetLinearFilter(c.linear);
        texmap.SetWrapRepeat(c.repeat);
        texmap.SetImage({8, 4, 24, std::vector<uint8_t>(8 * 4 * 3, 77)}, 0, 0);
        if (c.prepare) {
            EXPECT_TRUE(texmap.Prepare());
            EXPECT_NE(texmap.GetTextureName(), 0u);
            EXPECT_TRUE(texmap.GetMipmapped());
            // Prepare leaves its texture bound. Unbinding it here makes the binding check below
            // prove that Action binds it again.
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        EXPECT_TRUE(texmap.Action());
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // For a node that was not prepared both sides are 0, the default texture.
        EXPECT_EQ(static_cast<GLuint>(bound), texmap.GetTextureName());
        EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
        EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), c.wrap);
        EXPECT_EQ(LevelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
        // Goes one level past the last mipmap to catch a chain that is too long. At level 3 the
        // height 4 >> 3 is 0, which max raises to 1.
        for (int level = 0; level < 5; ++level) {
            SCOPED_TRACE(level);
            const bool defined = level < c.levels;
            EXPECT_EQ(LevelParameter(level, GL_TEXTURE_WIDTH), defined ? std::max(1, 8 >> level) : 0);
            EXPECT_EQ(LevelParameter(level, GL_TEXTURE_HEIGHT), defined ? std::max(1, 4 >> level) : 0);
        }
        // Texture 0 belongs to the context and outlives the node, so the level would otherwise
        // still be there for the next row.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr); // clean texture 0
    }
}

TEST_F(TexmapTest, PreparedTexmapUploadsNothingWhenActing) {
    TsgTexmap texmap;
    texmap.SetLinearFilter(true);
    texmap.SetImage({2, 2, 32, std::vector<uint8_t>(16, 10)}, 0, 0);
    ASSERT_TRUE(texmap.Prepare());

    // Change the texture behind the node's back, and the node's own flags: neither may be undone.
    const std::vector<uint8_t> marked(16, 99);
    // Writes into the texture Prepare left bound. A second upload by the node would bring back the
    // value 10.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, marked.data());
    // Set to a known value, so that an upload that changed the row alignment and left it changed
    // would be noticed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Both flags are turned to the opposite of what was uploaded. A prepared texture keeps the
    // filter and wrap it had at Prepare, so later changes to the flags do not reach it.
    texmap.SetLinearFilter(false);
    texmap.SetWrapRepeat(true);
    EXPECT_TRUE(texmap.DrawTexture());
    EXPECT_TRUE(texmap.Action());

    std::vector<uint8_t> level0(16, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
    EXPECT_EQ(level0, marked);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

//----------------------------------------------------------------------------------------------------------
// Clean-up

TEST_F(TexmapTest, ItsTextureObjectGoesWithItWhenTheContextThatMadeItIsCurrent) {
    // glIsTexture is true only for a name that has been bound and not deleted, so this confirms a
    // live object before each scenario starts.
    const auto prepared = [] {
        auto texmap = std::make_unique<TsgTexmap>();
        texmap->SetImage({2, 2, 24, std::vector<uint8_t>(12, 200)}, 0, 0);
        EXPECT_TRUE(texmap->Prepare());
        EXPECT_TRUE(glIsTexture(texmap->GetTextureName()));
        return texmap;
    };
    // Its own context current: deleted.
    std::unique_ptr<TsgTexmap> texmap = prepared();
    // The name has to be copied out first, because the node that holds it is about to be
    // destroyed.
    GLuint name = texmap->GetTextureName();
    texmap.reset();
    EXPECT_FALSE(glIsTexture(name));
    // No context current, as after the device let go of it at the end of the run: no GL call at all (one
    // would fail), and the object stays with its context.
    texmap = prepared();
    name = texmap->GetTextureName();
    MakeGLCurrent(nullptr, nullptr);
    texmap.reset();
    // glIsTexture needs a current context, so it is restored before the question is asked.
    Context.MakeCurrent();
    EXPECT_TRUE(glIsTexture(name));
    // Another context current: not deleted from that one, whose object of the same name is not ours.
    texmap = prepared();
    name = texmap->GetTextureName();
    {
        // Creating this context makes it current, so the node is destroyed while a context other
        // than its own is active.
        TGLTestContext other(64, 64);
        glBindTexture(GL_TEXTURE_2D, name); // an object of the same name there
        texmap.reset();
        EXPECT_TRUE(glIsTexture(name)) << "another context's object was deleted";
    }
    // The inner context is gone at the end of the block, so the fixture's own must be made current
    // again before it can be queried.
    Context.MakeCurrent();
    EXPECT_TRUE(glIsTexture(name));
    // The node is gone and left this object behind, so the test deletes it itself.
    glDeleteTextures(1, &name);
}
