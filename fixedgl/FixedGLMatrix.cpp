// Matrix stacks and the calls that build matrices, GLU's among them (as libGLU builds them).
#include "fixedgl/FixedGLState.h"

#include "maths/Maths.h"

#include <cmath>
#include <cstring>

// Computes the fixed-function matrices on the CPU and keeps them in stacks inside Fgl: projection,
// modelview and one texture stack per unit. Matrices are column-major, element (row, column) at
// m[column * 4 + row], so a translation sits in m[12] to m[14]. A call that builds a matrix starts
// from FglIdentity, fills in its elements and hands it to MultiplyCurrent, which multiplies it
// onto the right of the top that FglCurrentStack picks; the last call made is thus the first
// applied to a vertex. FglChange goes ahead of a change to a top, because SetUniforms reads the
// tops when a batch is flushed.
TFglMatrix FglIdentity() {
    TFglMatrix r;
    std::memset(r.m, 0, sizeof r.m);
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// Returns a * b in a matrix of its own, so MultiplyCurrent can pass the stack's top as `a` and
// assign the result over it. For example m[12] of the result is a[0]*b[12] + a[4]*b[13] +
// a[8]*b[14] + a[12]*b[15].
TFglMatrix FglMultiply(const TFglMatrix& a, const TFglMatrix& b) {
    TFglMatrix r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            r.m[column * 4 + row] = sum;
        }
    return r;
}

// False for a singular matrix, and then `inverse` is not written; SetUniforms falls back to the
// identity.
bool FglInvert(const TFglMatrix& matrix, TFglMatrix& inverse) {
    // Gauss-Jordan with partial pivoting, in double for a stable plane transform.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            a[row][column] = matrix.m[column * 4 + row];
            a[row][column + 4] = row == column ? 1.0 : 0.0;
        }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        // The largest magnitude in the column becomes the pivot: of 0, 2, -5, 1 it is -5. Without
        // the search, a zero on the diagonal would stop a matrix that has an inverse.
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column])) pivot = row;
        if (a[pivot][column] == 0.0) return false;
        for (int k = 0; k < 8; ++k)
            std::swap(a[column][k], a[pivot][k]);
        // Taken before the loop, which turns a[column][column] itself into 1; `factor` below is
        // copied out for the same reason.
        const double scale = 1.0 / a[column][column];
        for (int k = 0; k < 8; ++k)
            a[column][k] *= scale;
        for (int row = 0; row < 4; ++row) {
            if (row == column) continue;
            const double factor = a[row][column];
            for (int k = 0; k < 8; ++k)
                a[row][k] -= factor * a[column][k];
        }
    }
    // The left half is the identity by now and the right half the inverse; it goes back to
    // column-major order and is rounded to float only here.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            inverse.m[column * 4 + row] = static_cast<float>(a[row][column + 4]);
    return true;
}

TFglMatrixStack& FglCurrentStack() {
    // fgl_glMatrixMode lets only three modes in, so the default is the modelview stack. In texture
    // mode the stack follows the active unit, with no new glMatrixMode call.
    switch (Fgl.A.MatrixMode) {
    case GL_PROJECTION:
        return Fgl.Projection;
    case GL_TEXTURE:
        return Fgl.Texture[Fgl.A.ActiveUnit];
    default:
        return Fgl.ModelView;
    }
}

namespace {

void MultiplyCurrent(const TFglMatrix& m) {
    FglChange();
    TFglMatrix& top = FglCurrentStack().Top();
    top = FglMultiply(top, m);
}

} // namespace

void fgl_glMatrixMode(GLenum mode) {
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
        FglUncovered("glMatrixMode", "mode", mode);
        return;
    }
    Fgl.A.MatrixMode = mode;
}

void fgl_glLoadIdentity(void) {
    FglChange();
    FglCurrentStack().Top() = FglIdentity();
}

void fgl_glPushMatrix(void) {
    TFglMatrixStack& stack = FglCurrentStack();
    // Depth is the index of the top, so a stack always holds at least one matrix. With a limit of
    // 32, a push at Depth 31 fails and changes nothing.
    if (stack.Depth + 1 >= kFglMatrixDepth) {
        FglSetError(GL_STACK_OVERFLOW);
        return;
    }
    // The new top equals the old one, so nothing a draw reads has changed and FglChange is not
    // needed, unlike in the pop.
    stack.Stack[stack.Depth + 1] = stack.Stack[stack.Depth];
    ++stack.Depth;
}

void fgl_glPopMatrix(void) {
    TFglMatrixStack& stack = FglCurrentStack();
    if (stack.Depth == 0) {
        FglSetError(GL_STACK_UNDERFLOW);
        return;
    }
    FglChange();
    --stack.Depth;
}

void fgl_glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal,
                 GLdouble farVal) {
    if (left == right || bottom == top || nearVal == farVal) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    // In single precision, as the fixed-function pipeline computes it.
    const float l = static_cast<float>(left), r = static_cast<float>(right);
    const float b = static_cast<float>(bottom), t = static_cast<float>(top);
    const float n = static_cast<float>(nearVal), f = static_cast<float>(farVal);
    // glOrtho(0, 640, 480, 0, -1, 1) gives m[0] = 2/640, m[5] = -2/480, m[12] = -1 and m[13] = 1,
    // so the point (0, 0) lands at (-1, 1), the top left corner.
    TFglMatrix m = FglIdentity();
    m.m[0] = 2.0f / (r - l);
    m.m[5] = 2.0f / (t - b);
    m.m[10] = -2.0f / (f - n);
    m.m[12] = -(r + l) / (r - l);
    m.m[13] = -(t + b) / (t - b);
    m.m[14] = -(f + n) / (f - n);
    MultiplyCurrent(m);
}

void fgl_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis gives no direction to turn about; the matrix stays as it is.
    if (length == 0.0f) return;
    x /= length, y /= length, z /= length;
    const float radians = angle * static_cast<float>(M_PI / 180.0);
    const float c = vellum_cosf(radians), s = vellum_sinf(radians), k = 1.0f - c;
    // Rotation about a unit axis. For 90 degrees about z, c = 0, s = 1 and k = 1, so m[1] = 1 and
    // m[4] = -1: the x axis turns onto the y axis.
    TFglMatrix m = FglIdentity();
    m.m[0] = x * x * k + c, m.m[4] = x * y * k - z * s, m.m[8] = x * z * k + y * s;
    m.m[1] = y * x * k + z * s, m.m[5] = y * y * k + c, m.m[9] = y * z * k - x * s;
    m.m[2] = x * z * k - y * s, m.m[6] = y * z * k + x * s, m.m[10] = z * z * k + c;
    MultiplyCurrent(m);
}

void fgl_glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    TFglMatrix m = FglIdentity();
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    MultiplyCurrent(m);
}

void fgl_gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double radians = fovy / 2.0 * M_PI / 180.0;
    const double deltaZ = zFar - zNear;
    const double sine = vellum_sin(radians);
    if (deltaZ == 0.0 || sine == 0.0 || aspect == 0.0) return;
    const double cotangent = vellum_cos(radians) / sine;
    // With fovy 90, aspect 2, zNear 1 and zFar 3: m[0] = 0.5, m[5] = 1, m[10] = -2, m[14] = -3.
    // Eye z -1 then gives clip z -1 over w 1, and z -3 gives 3 over 3, the two ends of the depth
    // range. m[11] = -1 is what puts -z into w.
    TFglMatrix m = FglIdentity();
    m.m[0] = static_cast<float>(cotangent / aspect);
    m.m[5] = static_cast<float>(cotangent);
    m.m[10] = static_cast<float>(-(zFar + zNear) / deltaZ);
    m.m[11] = -1.0f;
    m.m[14] = static_cast<float>(-2.0 * zNear * zFar / deltaZ);
    m.m[15] = 0.0f;
    MultiplyCurrent(m);
}

void fgl_gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
                   GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    // libGLU works in single precision here.
    float forward[3] = {static_cast<float>(centerX - eyeX), static_cast<float>(centerY - eyeY),
                        static_cast<float>(centerZ - eyeZ)};
    float up[3] = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    auto normalize = [](float* v) {
        const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (r == 0.0f) return;
        v[0] /= r, v[1] /= r, v[2] /= r;
    };
    auto cross = [](const float* a, const float* b, float* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalize(forward);
    float side[3];
    cross(forward, up, side);
    normalize(side);
    // The given up need not be at right angles to the view; this one is, and has unit length when
    // `side` and `forward` do, so it is not normalised again. `cross` writes while it still reads
    // its inputs, so `out` must be neither of them.
    cross(side, forward, up);
    TFglMatrix m = FglIdentity();
    m.m[0] = side[0], m.m[4] = side[1], m.m[8] = side[2];
    m.m[1] = up[0], m.m[5] = up[1], m.m[9] = up[2];
    m.m[2] = -forward[0], m.m[6] = -forward[1], m.m[10] = -forward[2];
    MultiplyCurrent(m);
    // Multiplied on after the rotation, so it acts on a vertex first: the eye moves to the origin,
    // then the axes turn.
    fgl_glTranslatef(static_cast<float>(-eyeX), static_cast<float>(-eyeY), static_cast<float>(-eyeZ));
}
