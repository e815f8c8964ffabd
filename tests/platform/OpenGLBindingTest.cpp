// The OpenGL binding: the table filled from another source than the system's libraries, what it says when
// entries are missing, and the flags read once for each context made current.
// The table without the GL names mapped onto it: these tests look at the entries themselves.
#include "platform/OpenGLTable.h"

#include "platform/GLContext.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

//----------------------------------------------------------------------------------------------------------
// A source over the real context: GL from the window system, its own version and extension strings, its own
// GLU, and a list of names it lacks.

struct TTestSource {
    const char* Version = "1.1 test";
    const char* Extensions = "GL_ARB_multitexture GL_EXT_texture_env_combine";
    std::string Lacks; // names it does not give, each followed by a space
    int Starts = 0, StartWidth = 0, StartHeight = 0;
    int Perspectives = 0;
} Source;

const GLubyte* VELLUM_GL_APIENTRY TestGetString(GLenum name) {
    using TGetString = const GLubyte*(VELLUM_GL_APIENTRY*)(GLenum);
    if (name == GL_VERSION) return reinterpret_cast<const GLubyte*>(Source.Version);
    if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>(Source.Extensions);
    return reinterpret_cast<TGetString>(GetGLProcAddress("glGetString"))(name);
}

void VELLUM_GL_APIENTRY TestPerspective(GLdouble, GLdouble, GLdouble, GLdouble) {
    ++Source.Perspectives;
}
GLint VELLUM_GL_APIENTRY TestScaleImage(GLenum, GLint, GLint, GLenum, const void*, GLint, GLint, GLenum,
                                        void*) {
    return 0;
}
GLint VELLUM_GL_APIENTRY TestBuild2DMipmaps(GLenum, GLint, GLint, GLint, GLenum, GLenum, const void*) {
    return 0;
}

void* TestProcAddress(const char* name) {
    if (Source.Lacks.find(std::string(name) + " ") != std::string::npos) return nullptr;
    if (std::strcmp(name, "glGetString") == 0) return reinterpret_cast<void*>(&TestGetString);
    if (std::strcmp(name, "gluPerspective") == 0) return reinterpret_cast<void*>(&TestPerspective);
    if (std::strcmp(name, "gluScaleImage") == 0) return reinterpret_cast<void*>(&TestScaleImage);
    if (std::strcmp(name, "gluBuild2DMipmaps") == 0) return reinterpret_cast<void*>(&TestBuild2DMipmaps);
    if (std::strncmp(name, "glu", 3) == 0) return nullptr;
    return GetGLProcAddress(name);
}

bool TestStart(void* (*)(const char*), int width, int height) {
    ++Source.Starts;
    Source.StartWidth = width;
    Source.StartHeight = height;
    return true;
}

void UseTestSource() {
    TGLSource source;
    source.Name = "test source";
    source.GetProcAddress = TestProcAddress;
    source.Start = TestStart;
    UseGLSource(source);
}

struct TContext {
    explicit TContext(TPlatformWindow& window) : Window(window), Handle(CreateGLContext(window)) {}
    ~TContext() {
        MakeGLCurrent(nullptr, nullptr);
        DeleteGLContext(Handle);
    }
    bool MakeCurrent() { return Handle && MakeGLCurrent(&Window, Handle); }
    TPlatformWindow& Window;
    TGLContextHandle Handle;
};

} // namespace

// Each process of the suite runs one test, so a source set here is that test's alone.

TEST(OpenGLBinding, ASourceThatLacksEntriesNamesThemAndTheirCallsDoNothing) {
    TPlatformWindow window("binding test", 320, 240);
    Source.Lacks = "glClear gluPerspective glFrustum ";
    UseTestSource();
    EXPECT_FALSE(LoadGLBinding());
    EXPECT_EQ(GLBindingError(),
              "test source lacks glClear, gluPerspective; the demo cannot draw without them");

    // The entries it has are its own; those it lacks are stand-ins that say so once.
    TContext context(window);
    ASSERT_TRUE(context.MakeCurrent()) << window.GetError();
    testing::internal::CaptureStderr();
    GLTable.glClear(GL_COLOR_BUFFER_BIT);
    GLTable.glClear(GL_COLOR_BUFFER_BIT);
    GLTable.glFrustum(-1, 1, -1, 1, 1, 10);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "gl: glClear is not available; the call does nothing\n"
                    "gl: glFrustum is not available; the call does nothing\n");
    EXPECT_EQ(GLTable.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(GLTable.glGetString, &TestGetString);
}

TEST(OpenGLBinding, EachContextMadeCurrentGetsItsOwnFlagsAndTheSourceStartsOnItOnce) {
    TPlatformWindow window("binding test", 320, 240);
    UseTestSource();
    ASSERT_TRUE(LoadGLBinding()) << GLBindingError();
    GLTable.gluPerspective(40, 1, 1, 10);
    EXPECT_EQ(Source.Perspectives, 1);

    TContext first(window);
    ASSERT_TRUE(first.MakeCurrent()) << window.GetError();
    EXPECT_EQ(Source.Starts, 1);
    EXPECT_EQ(Source.StartWidth, 320);
    EXPECT_EQ(Source.StartHeight, 240);
    EXPECT_EQ(GLCaps.Version, 11);
    EXPECT_TRUE(GLCaps.ARB_multitexture);
    EXPECT_TRUE(GLCaps.Multitexture);
    EXPECT_TRUE(GLCaps.EXT_texture_env_combine);
    EXPECT_FALSE(GLCaps.NV_texture_env_combine4);
    EXPECT_FALSE(GLCaps.RasterizerDiscard);

    // Made current again, the context is neither started nor read again.
    Source.Version = "3.0 test";
    Source.Extensions = "GL_EXT_texture_env_combine GL_NV_texture_env_combine4";
    MakeGLCurrent(nullptr, nullptr);
    ASSERT_TRUE(first.MakeCurrent());
    EXPECT_EQ(Source.Starts, 1);
    EXPECT_EQ(GLCaps.Version, 11);

    // Another context is started and read on its first make-current.
    TContext second(window);
    ASSERT_TRUE(second.MakeCurrent());
    EXPECT_EQ(Source.Starts, 2);
    EXPECT_EQ(GLCaps.Version, 30);
    EXPECT_FALSE(GLCaps.ARB_multitexture);
    EXPECT_FALSE(GLCaps.Multitexture);
    EXPECT_TRUE(GLCaps.NV_texture_env_combine4);
    EXPECT_TRUE(GLCaps.RasterizerDiscard);

    // Back on the first one, its flags are read again (the source now says 3.0 for every context); it is not
    // started again.
    ASSERT_TRUE(first.MakeCurrent());
    EXPECT_EQ(Source.Starts, 2);
    EXPECT_EQ(GLCaps.Version, 30);
    EXPECT_FALSE(GLCaps.Multitexture);
}

TEST(OpenGLBinding, TheSystemsLibrariesGiveEveryEntryOfARealContext) {
    TPlatformWindow window("binding test", 320, 240);
    TContext context(window);
    ASSERT_TRUE(context.MakeCurrent()) << window.GetError();
    ASSERT_TRUE(GLBindingLoaded()) << GLBindingError();
    const TGLTable standIns = GLStandIns();
#define EXPECT_RESOLVED(result, name, params) EXPECT_NE(GLTable.name, standIns.name) << #name;
    VELLUM_GL_PROGRAM_CALLS(EXPECT_RESOLVED)
    VELLUM_GL_TEST_CALLS(EXPECT_RESOLVED)
    VELLUM_GL_CONTEXT_CALLS(EXPECT_RESOLVED)
    VELLUM_GLU_PROGRAM_CALLS(EXPECT_RESOLVED)
    VELLUM_GLU_TEST_CALLS(EXPECT_RESOLVED)
#undef EXPECT_RESOLVED
    EXPECT_GE(GLCaps.Version, 13);
    EXPECT_TRUE(GLCaps.Multitexture);
    EXPECT_TRUE(GLCaps.RasterizerDiscard);

    // The table draws: a cleared frame reads back in its colour.
    GLTable.glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    GLTable.glClear(GL_COLOR_BUFFER_BIT);
    GLubyte pixel[4] = {0, 0, 0, 0};
    GLTable.glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
}
