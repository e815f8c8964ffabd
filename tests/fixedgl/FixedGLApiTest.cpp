// FixedGL's names, errors, queries, read-back and GLU image calls.
#include "tests/fixedgl/ComparePictures.h"

#include "fixedgl/FixedGL.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

//----------------------------------------------------------------------------------------------------------
// [SECTION] Names (no context)

TEST(FixedGLNames, EveryMappedNameResolvesToItsImplementation) {
    // Reading the header's text at run time tests the mapping list itself, so a newly added define
    // is covered without touching this test.
    std::ifstream header(VELLUM_SOURCE_DIR "/fixedgl/FixedGLNames.h");
    ASSERT_TRUE(header.good());
    std::stringstream text;
    text << header.rdbuf();
    const std::string source = text.str();
    // Group 1 is the public name and group 2 the name after fgl_, so "#define glBegin fgl_glBegin"
    // gives glBegin twice. The pattern expects single spaces, so a define lined up with extra ones
    // would not be counted.
    const std::regex define(R"(#define (glu?[A-Za-z0-9]+) fgl_(glu?[A-Za-z0-9]+))");
    int count = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), define), end; it != end; ++it, ++count) {
        EXPECT_EQ((*it)[1].str(), (*it)[2].str());
        EXPECT_NE(FixedGLGetProcAddress((*it)[1].str().c_str()), nullptr) << (*it)[1].str();
    }
    // The loop passes when nothing matches, so this floor of 81 names catches a header whose
    // layout the pattern no longer fits.
    EXPECT_GT(count, 80);
    // The loop only asks for a non-null address. These two lines check that a name leads to its
    // own function.
    EXPECT_EQ(FixedGLGetProcAddress("glBegin"), reinterpret_cast<void*>(&fgl_glBegin));
    EXPECT_EQ(FixedGLGetProcAddress("gluLookAt"), reinterpret_cast<void*>(&fgl_gluLookAt));
    // Names outside the table must give null, so a caller can tell that a call is not covered. The
    // last two entries ask the same of an empty name and of one in the wrong case.
    for (const char* uncovered : {"glLightfv", "glMaterialfv", "glCallList", "glBeginQuery", "", "glbegin"})
        EXPECT_EQ(FixedGLGetProcAddress(uncovered), nullptr) << uncovered;
}

// This needs the layer not to be running yet: the expected messages are those for calls made
// before FixedGLInit.
TEST(FixedGLNames, CallsBeforeTheLayerStartsAreSaidAndIgnored) {
    ::testing::internal::CaptureStderr();
    fgl_glClear(GL_COLOR_BUFFER_BIT);
    fgl_glBegin(GL_TRIANGLES);
    fgl_glVertex2f(0, 0);
    fgl_glVertex2f(1, 0);
    fgl_glVertex2f(0, 1);
    fgl_glEnd();
    fgl_glFinish();
    // Recognisable values, so that a read-back that wrote anything to the first byte would show.
    // It must still be 1 afterwards.
    unsigned char pixel[4] = {1, 2, 3, 4};
    fgl_glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("glClear called before FixedGLInit"), std::string::npos) << log;
    EXPECT_NE(log.find("glReadPixels called before FixedGLInit"), std::string::npos) << log;
    EXPECT_EQ(pixel[0], 1);
    // An ignored call is reported on stderr only and leaves no GL error behind.
    EXPECT_EQ(fgl_glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] GLU against libGLU

struct TScaleCase {
    GLenum Format;
    int Components, WidthIn, HeightIn, WidthOut, HeightOut;
};

// Scales the same bytes with libGLU and with the layer, then compares the results byte by byte. A
// difference of one is allowed for rounding, anything larger fails.
TEST(FixedGLU, ScaleImageGivesLibGLUsBytes) {
    // The sizes cover growing, shrinking, an unchanged 256x256, odd widths, and 33x65 to 64x64,
    // which grows in one direction while shrinking in the other.
    const TScaleCase cases[] = {
        {GL_RGB, 3, 300, 200, 512, 256},   {GL_RGBA, 4, 100, 60, 128, 64}, {GL_ALPHA, 1, 256, 256, 256, 256},
        {GL_RGB, 3, 64, 64, 40, 24},       {GL_RGBA, 4, 37, 19, 16, 8},    {GL_RGB, 3, 7, 5, 32, 16},
        {GL_LUMINANCE, 1, 33, 65, 64, 64},
    };
    for (const TScaleCase& c : cases) {
        std::vector<unsigned char> in(static_cast<size_t>(c.WidthIn) * c.HeightIn * c.Components);
        // A repeatable pattern with a jump between neighbouring bytes: 0, 37, 74 and so on, with
        // an extra 11 every seventh byte, so byte 7 is (259 + 11) % 256 = 14. Flat input would
        // hide filtering differences.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<unsigned char>((i * 37 + (i / 7) * 11) % 256);
        const size_t outBytes = static_cast<size_t>(c.WidthOut) * c.HeightOut * c.Components;
        std::vector<unsigned char> expected(outBytes), actual(outBytes);
        // libGLU reads the pixel store modes from a current context.
        DrawPlain(
            [&] {
                // The vectors hold rows without padding. At GL's default alignment of 4, a 7 pixel
                // RGB row of 21 bytes would be taken as 24, and the reads would run past the
                // input.
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                gluScaleImage(c.Format, c.WidthIn, c.HeightIn, GL_UNSIGNED_BYTE, in.data(), c.WidthOut,
                              c.HeightOut, GL_UNSIGNED_BYTE, expected.data());
            },
            16, 16);
        // The layer keeps pixel store modes of its own, so the alignment set for libGLU above does
        // not reach it.
        fgl_glPixelStorei(GL_PACK_ALIGNMENT, 1);
        fgl_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        EXPECT_EQ(fgl_gluScaleImage(c.Format, c.WidthIn, c.HeightIn, GL_UNSIGNED_BYTE, in.data(), c.WidthOut,
                                    c.HeightOut, GL_UNSIGNED_BYTE, actual.data()),
                  0);
        int largest = 0;
        for (size_t i = 0; i < outBytes; ++i)
            largest = std::max(largest, std::abs(expected[i] - actual[i]));
        EXPECT_LE(largest, 1) << c.WidthIn << "x" << c.HeightIn << " to " << c.WidthOut << "x" << c.HeightOut;
    }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Through the layer on an ES context

// Clears to one colour and draws a quad of another over the left half.
void TwoColours() {
    // These colours come back as exact bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, and
    // the quad's 1.0, 0.8 and 0.0 are 255, 204 and 0.
    fgl_glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    fgl_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fgl_glMatrixMode(GL_PROJECTION);
    fgl_glLoadIdentity();
    // The picture is 2 units wide and 1 high, so the quad from 0 to 1 fills the left half. The
    // projection stays set afterwards, and the discard test relies on it to cover the whole
    // picture.
    fgl_glOrtho(0, 2, 0, 1, -1, 1);
    fgl_glMatrixMode(GL_MODELVIEW);
    fgl_glLoadIdentity();
    fgl_glColor3f(1.0f, 0.8f, 0.0f);
    fgl_glBegin(GL_QUADS);
    fgl_glVertex2f(0, 0);
    fgl_glVertex2f(1, 0);
    fgl_glVertex2f(1, 1);
    fgl_glVertex2f(0, 1);
    fgl_glEnd();
}

// Reads one picture in four ways: plain RGBA, RGB with a longer row, BGRA through a pack buffer,
// and RGBA with scale and bias. The first is checked against known colours and then serves as the
// reference for the other three.
TEST(FixedGLReadBack, FormatsPackModesAndPackBuffersAgree) {
    // The RGB buffer is sized for rows of 16 pixels though only 8 are read, because the row length
    // set below spaces the rows that far apart.
    std::vector<unsigned char> rgba(8 * 4 * 4), bgra(8 * 4 * 4), rgb(16 * 4 * 3), halved(8 * 4 * 4);
    std::vector<unsigned char> mapped;
    DrawThroughLayer(
        [&] {
            TwoColours();
            fgl_glReadPixels(0, 0, 8, 4, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            // The pop restores alignment and row length together. If the row length of 16 stayed,
            // the BGRA read would end at byte 3 * 64 + 32 = 224 of a 128 byte buffer.
            fgl_glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
            fgl_glPixelStorei(GL_PACK_ALIGNMENT, 1);
            fgl_glPixelStorei(GL_PACK_ROW_LENGTH, 16); // every row 16 pixels apart
            fgl_glReadPixels(0, 0, 8, 4, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            fgl_glPopClientAttrib();
            GLuint buffer = 0;
            fgl_glGenBuffers(1, &buffer);
            fgl_glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            fgl_glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bgra.size()), nullptr,
                             GL_STREAM_READ);
            // With a pack buffer bound the last argument is a byte offset into it, so null means
            // its start.
            fgl_glReadPixels(0, 0, 8, 4, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            const unsigned char* p =
                static_cast<const unsigned char*>(fgl_glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
            ASSERT_NE(p, nullptr);
            // The bytes are copied out first, as the mapped pointer is no longer valid after the
            // unmap.
            std::memcpy(bgra.data(), p, bgra.size());
            EXPECT_EQ(fgl_glUnmapBuffer(GL_PIXEL_PACK_BUFFER), GL_TRUE);
            // Without this the next read would take the address of halved as an offset into the
            // buffer.
            fgl_glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            fgl_glDeleteBuffers(1, &buffer);
            // Set after the other reads so that only the last one is changed. Red 255 becomes
            // about 127.5, and the clear colour's blue 153 becomes 153 + 63.75 = 216.75.
            fgl_glPixelTransferf(GL_RED_SCALE, 0.5f);
            fgl_glPixelTransferf(GL_BLUE_BIAS, 0.25f);
            fgl_glReadPixels(0, 0, 8, 4, GL_RGBA, GL_UNSIGNED_BYTE, halved.data());
            EXPECT_EQ(fgl_glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        },
        8, 4);
    // Left half the quad's colour, right half the clear colour.
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 204);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[7 * 4 + 0], 51);
    EXPECT_EQ(rgba[7 * 4 + 2], 153);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const unsigned char* a = &rgba[(y * 8 + x) * 4];
            const unsigned char* b = &bgra[(y * 8 + x) * 4];
            // Rows here are 16 pixels apart: pixel 0 of row 1 is at byte 48, while in the RGBA
            // picture it is at byte 32.
            const unsigned char* c = &rgb[(y * 16 + x) * 3];
            const unsigned char* h = &halved[(y * 8 + x) * 4];
            EXPECT_TRUE(b[0] == a[2] && b[1] == a[1] && b[2] == a[0] && b[3] == a[3]) << x << "," << y;
            EXPECT_TRUE(c[0] == a[0] && c[1] == a[1] && c[2] == a[2]) << x << "," << y;
            EXPECT_NEAR(h[0], a[0] / 2.0, 1.0);
            // A bias of 0.25 is 63.75 of 255, and the sum is clamped at 255. The tolerance of 1
            // leaves the rounding direction open.
            EXPECT_NEAR(h[2], std::min(255.0, a[2] + 63.75), 1.0);
        }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Arrays in a buffer object

// Interleaved position 3, normal 3, colour 4, texture coordinates 2: a lit, textured, coloured strip and a
// quad, drawn from client memory (buffer 0) or from a buffer object made once.
constexpr int kStride = 12;
// One vertex per row, 12 floats or 48 bytes. The slanted normals have unit length (0.36 + 0.64 =
// 1), so lighting needs no normalising.
const float kStrip[] = {
    -0.9f, -0.9f, 0.0f, 0, 0, 1, 1, 0, 0, 1, 0, 0, //
    0.9f,  -0.8f, 0.1f, 0, 0.6f, 0.8f, 0, 1, 0, 1, 1, 0, //
    -0.7f, 0.9f,  0.2f, 0.6f, 0, 0.8f, 0, 0, 1, 1, 0, 1, //
    0.8f,  0.7f,  0.0f, 0, 0, 1, 1, 1, 0, 0.5f, 1, 1, //
};

// Draws the four vertices from either source with the same layout. Positions start at byte 0,
// normals at 12, colours at 24 and texture coordinates at 40. The buffer must be bound before the
// pointer calls, since each of them takes up the binding current at that moment.
void DrawStrip(GLuint buffer, GLenum mode) {
    fgl_glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // With a buffer bound the pointers are offsets from its start, so the base is null. Otherwise
    // they are real addresses.
    const char* base = buffer ? nullptr : reinterpret_cast<const char*>(kStrip);
    fgl_glEnableClientState(GL_VERTEX_ARRAY);
    fgl_glEnableClientState(GL_NORMAL_ARRAY);
    fgl_glEnableClientState(GL_COLOR_ARRAY);
    fgl_glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    fgl_glVertexPointer(3, GL_FLOAT, kStride * 4, base);
    fgl_glNormalPointer(GL_FLOAT, kStride * 4, base + 12);
    fgl_glColorPointer(4, GL_FLOAT, kStride * 4, base + 24);
    fgl_glTexCoordPointer(2, GL_FLOAT, kStride * 4, base + 40);
    fgl_glBindBuffer(GL_ARRAY_BUFFER, 0); // the arrays keep their buffer
    fgl_glDrawArrays(mode, 0, 4);
    fgl_glDisableClientState(GL_VERTEX_ARRAY);
    fgl_glDisableClientState(GL_NORMAL_ARRAY);
    fgl_glDisableClientState(GL_COLOR_ARRAY);
    fgl_glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void LitTexturedScene(const std::function<void()>& draw) {
    fgl_glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    fgl_glClear(GL_COLOR_BUFFER_BIT);
    const unsigned char texels[] = {255, 255, 255, 90, 90, 90, 160, 160, 160, 255, 200, 120};
    GLuint texture = 0;
    fgl_glGenTextures(1, &texture);
    fgl_glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is supplied, and the default minifying filter wants mipmaps, which would leave
    // the texture incomplete.
    fgl_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    fgl_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    fgl_glEnable(GL_TEXTURE_2D);
    fgl_glEnable(GL_LIGHTING);
    fgl_glEnable(GL_LIGHT0);
    // With lighting on, vertex colours count only through the material, so without this the colour
    // array would not affect the picture.
    fgl_glEnable(GL_COLOR_MATERIAL);
    draw();
}

// Draws two modes, each from memory and from a buffer, and expects equal pictures per mode.
// Counters around a repeated draw show whether the vertex bytes are sent again.
TEST(FixedGLBuffers, ArraysInABufferDrawAsFromMemoryAndGoToESOnce) {
    constexpr int kSize = 32;
    // The start value of -1 matches neither expected result, so a scene that never ran cannot
    // pass.
    double uploadedAgain = -1, drawsAgain = -1;
    const TPicture memory = DrawThroughLayer([] { LitTexturedScene([] { DrawStrip(0, GL_TRIANGLE_STRIP); }); },
                                             kSize, kSize);
    const TPicture buffered = DrawThroughLayer(
        [&] {
            LitTexturedScene([&] {
                GLuint buffer = 0;
                fgl_glGenBuffers(1, &buffer);
                fgl_glBindBuffer(GL_ARRAY_BUFFER, buffer);
                fgl_glBufferData(GL_ARRAY_BUFFER, sizeof kStrip, kStrip, GL_STATIC_DRAW);
                fgl_glBindBuffer(GL_ARRAY_BUFFER, 0);
                DrawStrip(buffer, GL_TRIANGLE_STRIP);
                // Finishing before each reading of the counters keeps work still pending from the
                // first draw out of the second draw's numbers.
                fgl_glFinish();
                const TFixedGLCounters before = FixedGLGetCounters();
                DrawStrip(buffer, GL_TRIANGLE_STRIP);
                fgl_glFinish();
                const TFixedGLCounters after = FixedGLGetCounters();
                uploadedAgain = after.UploadedBytes - before.UploadedBytes;
                drawsAgain = after.EsDraws - before.EsDraws;
            });
        },
        kSize, kSize);
    // A mode ES does not draw goes the gathering way, from the buffer's bytes.
    const TPicture quads = DrawThroughLayer(
        [] {
            LitTexturedScene([] {
                GLuint buffer = 0;
                fgl_glGenBuffers(1, &buffer);
                fgl_glBindBuffer(GL_ARRAY_BUFFER, buffer);
                fgl_glBufferData(GL_ARRAY_BUFFER, sizeof kStrip, kStrip, GL_STATIC_DRAW);
                DrawStrip(buffer, GL_QUAD_STRIP);
            });
        },
        kSize, kSize);
    const TPicture quadsFromMemory = DrawThroughLayer(
        [] { LitTexturedScene([] { DrawStrip(0, GL_QUAD_STRIP); }); }, kSize, kSize);
    // This comes first because two empty pictures would compare equal.
    ASSERT_FALSE(memory.Rgba.empty() || buffered.Rgba.empty()) << "no ES 3.0 context";
    EXPECT_TRUE(memory.Rgba == buffered.Rgba);
    EXPECT_TRUE(quads.Rgba == quadsFromMemory.Rgba);
    EXPECT_FALSE(memory.Rgba == quads.Rgba) << "the two modes differ, or the scene shows nothing";
    EXPECT_EQ(uploadedAgain, 0) << "the buffer's bytes went to ES again";
    EXPECT_EQ(drawsAgain, 1);
}

TEST(FixedGLState, ErrorsDiscardQueriesAndReports) {
    std::vector<unsigned char> before(16 * 4), after(16 * 4);
    std::string log;
    DrawThroughLayer(
        [&] {
            EXPECT_EQ(fgl_glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            // The matrix stack starts with one entry, so both pops underflow. GL holds the error
            // until it is read, hence one report and then none.
            fgl_glPopMatrix();
            fgl_glPopMatrix();
            EXPECT_EQ(fgl_glGetError(), static_cast<GLenum>(GL_STACK_UNDERFLOW));
            EXPECT_EQ(fgl_glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            fgl_glBegin(GL_TRIANGLES);
            // A second begin inside an open pair is the error. It is read only after glEnd, as
            // glGetError is itself not allowed between begin and end.
            fgl_glBegin(GL_TRIANGLES);
            fgl_glEnd();
            EXPECT_EQ(fgl_glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
            fgl_glEnd();
            EXPECT_EQ(fgl_glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
            // A rejected mode opens no pair, so the drawing that follows starts from a normal
            // state.
            fgl_glBegin(0x1234);
            EXPECT_EQ(fgl_glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));

            TwoColours();
            fgl_glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, before.data());
            fgl_glEnable(GL_RASTERIZER_DISCARD);
            EXPECT_EQ(fgl_glIsEnabled(GL_RASTERIZER_DISCARD), GL_TRUE);
            // Blue over the full 2 by 1 area would change every pixel if it were drawn, so equal
            // read-backs prove the discard worked.
            fgl_glColor3f(0.0f, 0.0f, 1.0f);
            fgl_glBegin(GL_QUADS);
            fgl_glVertex2f(0, 0);
            fgl_glVertex2f(2, 0);
            fgl_glVertex2f(2, 1);
            fgl_glVertex2f(0, 1);
            fgl_glEnd();
            fgl_glDisable(GL_RASTERIZER_DISCARD);
            fgl_glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, after.data());

            GLint viewport[4], units = 0, count = 0;
            // Four different numbers, so swapped or shifted values would show.
            fgl_glViewport(1, 2, 3, 4);
            fgl_glGetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 3, 4}));
            fgl_glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
            EXPECT_EQ(units, 4);
            const std::string extensions = reinterpret_cast<const char*>(fgl_glGetString(GL_EXTENSIONS));
            for (const char* name :
                 {"GL_ARB_multitexture", "GL_EXT_texture_env_combine", "GL_NV_texture_env_combine4"})
                EXPECT_NE(extensions.find(name), std::string::npos) << name;
            fgl_glGetIntegerv(GL_NUM_EXTENSIONS, &count);
            for (GLint i = 0; i < count; ++i)
                EXPECT_NE(extensions.find(reinterpret_cast<const char*>(fgl_glGetStringi(GL_EXTENSIONS, i))),
                          std::string::npos);
            // atoi stops at the dot, so this checks the major version alone.
            EXPECT_EQ(std::atoi(reinterpret_cast<const char*>(fgl_glGetString(GL_VERSION))), 1);

            // What the layer does not cover is said once, naming the call and value, and changes nothing.
            ::testing::internal::CaptureStderr();
            // Enabled twice on purpose: the log must name the call once, with GL_LIGHT1's value
            // 0x4001.
            fgl_glEnable(GL_LIGHT1);
            fgl_glEnable(GL_LIGHT1);
            fgl_glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(fgl_glIsEnabled(GL_LIGHT1), GL_FALSE);
            EXPECT_EQ(fgl_glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        },
        4, 4);
    EXPECT_EQ(before, after);
    EXPECT_NE(log.find("glEnable"), std::string::npos);
    EXPECT_NE(log.find("0x4001"), std::string::npos);
    EXPECT_NE(log.find("glPolygonMode"), std::string::npos);
    // Equal first and last positions mean a single mention, given the check above that there is
    // one at all.
    EXPECT_EQ(log.find("glEnable"), log.rfind("glEnable")) << log;
}

} // namespace
