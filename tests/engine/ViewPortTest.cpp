// Tests of the viewport and canvas on a real context: the projection and depth state read back from OpenGL,
// empty rectangles, the aspect of an offset rectangle and fitting to the window.
#include "engine/ViewPort.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// The matrix gluPerspective multiplies in, column-major.
std::array<double, 16> PerspectiveMatrix(double fovy, double aspect, double zNear, double zFar) {
    // The cotangent of half the angle, with degrees turned to radians: fovy x pi / 360 is half of
    // fovy x pi / 180. For 40 degrees that is 1 / tan(20 degrees), about 2.747.
    const double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    std::array<double, 16> m{};
    m[0] = f / aspect;
    m[5] = f;
    // With near 10 and far 10000 this is 10010 / -9990, about -1.002, and element 14 is about
    // -20.02. The -1 in element 11 carries the negated eye z into w for the perspective division.
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1.0;
    m[14] = 2.0 * zFar * zNear / (zNear - zFar);
    return m;
}

// Everything a viewport may touch, so a test can see what changed.
struct TDepthState {
    GLboolean depthTest = GL_FALSE, depthMask = GL_FALSE;
    GLint depthFunc = 0, matrixMode = 0;
    GLdouble depthRange[2] = {0, 0};
    GLdouble projection[16] = {}, modelView[16] = {};

    // Needs a current context. The tests take one snapshot before Action and one after it, and
    // compare them field by field.
    static TDepthState Read() {
        TDepthState s;
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetDoublev(GL_DEPTH_RANGE, s.depthRange);
        glGetDoublev(GL_PROJECTION_MATRIX, s.projection);
        glGetDoublev(GL_MODELVIEW_MATRIX, s.modelView);
        return s;
    }
};

// The opposite of everything a viewport sets, and a model-view matrix it must leave alone.
void SetUnusualState() {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    glDepthRange(0.25, 0.75);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // An orthographic matrix differs from the identity and from the perspective a viewport loads,
    // so both a missing load and an unwanted one are seen.
    glOrtho(-1, 1, -2, 2, 3, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(1, 2, 3);
    // Leaves the texture matrix selected. A viewport that loads its projection without selecting
    // the matrix, or does not return to the model-view mode, is then caught.
    glMatrixMode(GL_TEXTURE);
}

// The expected values are computed here in double precision, while OpenGL may keep its matrices in
// less, so a small absolute difference is allowed.
void ExpectMatrixNear(const GLdouble* actual, const std::array<double, 16>& expected) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[static_cast<size_t>(i)], 1e-6) << "element " << i;
}

} // namespace

TEST(ViewPortTest, ActionLoadsThePerspectiveAndTheDepthState) {
    TGLTestContext gl;
    struct TCase {
        TsgRect rect;
        bool depthTest;
        double aspect;
    };
    const TCase cases[] = {
        {{0, 0, 800, 600}, true, 800.0 / 600.0},
        {{0, 0, 800, 600}, false, 800.0 / 600.0},
        // The origin of the rectangle does not shift the aspect: 500 / 300, not 400 / 300.
        {{100, 0, 500, 300}, true, 500.0 / 300.0},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.rect.Left << "," << tc.rect.Right << " depth " << tc.depthTest);
        TsgCanvas canvas;
        canvas.SetNear(10.0f);
        canvas.SetFar(10000.0f);
        canvas.SetFieldOfView(40.0f);
        canvas.SetDepthTest(tc.depthTest);
        canvas.SetRect(tc.rect);
        // Set after the canvas is configured and just before the snapshot, so what differs
        // afterwards comes from Action.
        SetUnusualState();
        const TDepthState before = TDepthState::Read();
        EXPECT_TRUE(canvas.Action());
        const TDepthState after = TDepthState::Read();

        ExpectMatrixNear(after.projection, PerspectiveMatrix(40.0, tc.aspect, 10.0, 10000.0));
        EXPECT_EQ(after.matrixMode, GL_MODELVIEW);
        // Turning the depth test off affects the enable alone. The compare function, the write
        // mask and the range are still set, as the second case checks.
        EXPECT_EQ(after.depthTest, tc.depthTest ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(after.depthFunc, GL_LESS);
        EXPECT_EQ(after.depthMask, GL_TRUE);
        EXPECT_EQ(after.depthRange[0], 0.0);
        EXPECT_EQ(after.depthRange[1], 1.0);
        // Compared exactly: the matrix must not be touched at all, not merely rebuilt to nearly
        // the same values.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(after.modelView[i], before.modelView[i]);
        EXPECT_EQ(CheckGLError("ViewPortTest"), 0);
    }
}

TEST(ViewPortTest, EmptyRectangleChangesNoState) {
    TGLTestContext gl;
    const TsgRect cases[] = {
        {0, 0, 0, 0},     // never fitted or set
        {5, 0, 5, 600},   // left = right
        {0, 7, 800, 7},   // top = bottom
        {0, -600, 800, 0} // bottom 0 would divide by zero
    };
    for (const TsgRect& rect : cases) {
        SCOPED_TRACE(testing::Message()
                     << rect.Left << "," << rect.Top << "," << rect.Right << "," << rect.Bottom);
        TsgViewPort viewPort;
        viewPort.SetFieldOfView(40.0f);
        viewPort.SetRect(rect);
        SetUnusualState();
        const TDepthState before = TDepthState::Read();
        // An empty rectangle is not an error. Action still returns true and leaves the state as it
        // was, so the perspective is never computed with a zero height.
        EXPECT_TRUE(viewPort.Action());
        const TDepthState after = TDepthState::Read();
        EXPECT_EQ(after.depthTest, before.depthTest);
        EXPECT_EQ(after.depthMask, before.depthMask);
        EXPECT_EQ(after.depthFunc, before.depthFunc);
        EXPECT_EQ(after.matrixMode, before.matrixMode);
        EXPECT_EQ(after.depthRange[0], before.depthRange[0]);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(after.projection[i], before.projection[i]);
    }
    // The last round left the texture matrix selected; go back to the usual mode before the
    // context goes away.
    glMatrixMode(GL_MODELVIEW);
}

TEST(ViewPortTest, FitToWindowTakesTheClientSizeOfTheCanvasWindow) {
    TGLTestContext gl(640, 480);
    TsgCanvas canvas;
    canvas.FitToWindow(); // no canvas: an empty rectangle
    EXPECT_EQ(canvas.GetRect().Right, 0);
    EXPECT_EQ(canvas.GetRect().Bottom, 0);

    // All four values are nonzero, so fitting has to overwrite the left and top as well as the
    // size.
    canvas.SetRect({1, 2, 3, 4});
    canvas.SetCanvas(&gl.GetWindow());
    canvas.FitToWindow();
    const TsgRect& rect = canvas.GetRect();
    EXPECT_EQ(rect.Left, 0);
    EXPECT_EQ(rect.Top, 0);
    EXPECT_EQ(rect.Right, 640);
    EXPECT_EQ(rect.Bottom, 480);
}
