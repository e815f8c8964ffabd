// Models the little figure the speaker part shows: head, body, arms and legs from smooth closed shapes,
// written as a stored triangle-list primitive with positions and outward normals.
// Usage: vellum_gen_model <gubbe.myformat>
#include "tools/gen/FigureFormat.h"
#include "tools/gen/TgaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct TVec {
    double X, Y, Z;
};
TVec operator+(TVec a, TVec b) {
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
TVec operator-(TVec a, TVec b) {
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
TVec operator*(TVec a, double k) {
    return {a.X * k, a.Y * k, a.Z * k};
}
double Dot(TVec a, TVec b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
TVec Cross(TVec a, TVec b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
TVec Unit(TVec a) {
    return a * (1.0 / std::sqrt(Dot(a, a)));
}

struct TVertex {
    TVec P, N;
};

class TMeshBuilder {
public:
    // A grid of rows x columns vertices closed around in the column direction; rows run pole to pole.
    void AddGrid(const std::vector<TVertex>& grid, int rows, int columns) {
        for (int r = 0; r + 1 < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int c1 = (c + 1) % columns;
                const TVertex& a = grid[r * columns + c];
                const TVertex& b = grid[r * columns + c1];
                const TVertex& d = grid[(r + 1) * columns + c];
                const TVertex& e = grid[(r + 1) * columns + c1];
                AddTriangle(a, b, e);
                AddTriangle(a, e, d);
            }
        }
    }

    // Keeps the winding counter-clockwise seen from outside; drops the slivers at the poles.
    void AddTriangle(TVertex a, TVertex b, TVertex c) {
        const TVec face = Cross(b.P - a.P, c.P - a.P);
        if (Dot(face, face) < 1e-10) return;
        if (Dot(face, a.N + b.N + c.N) < 0) std::swap(b, c);
        Vertices.push_back(a);
        Vertices.push_back(b);
        Vertices.push_back(c);
    }

    std::vector<TVertex> Vertices;
};

constexpr int kColumns = 18;

void Ellipsoid(TMeshBuilder& mesh, TVec centre, TVec radii, int rows = 12) {
    std::vector<TVertex> grid;
    for (int r = 0; r < rows; ++r) {
        const double phi = -M_PI / 2 + M_PI * r / (rows - 1);
        for (int c = 0; c < kColumns; ++c) {
            const double theta = 2 * M_PI * c / kColumns;
            const TVec dir{std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)};
            const TVec p = centre + TVec{dir.X * radii.X, dir.Y * radii.Y, dir.Z * radii.Z};
            grid.push_back({p, Unit({dir.X / radii.X, dir.Y / radii.Y, dir.Z / radii.Z})});
        }
    }
    mesh.AddGrid(grid, rows, kColumns);
}

// A limb segment: a cylinder from a to b with half-sphere ends.
void Capsule(TMeshBuilder& mesh, TVec a, TVec b, double radius, int capRows = 5) {
    const TVec w = Unit(b - a);
    const TVec helper = std::fabs(w.Y) < 0.9 ? TVec{0, 1, 0} : TVec{1, 0, 0};
    const TVec u = Unit(Cross(helper, w)), v = Cross(w, u);
    std::vector<TVertex> grid;
    const int rows = 2 * capRows;
    for (int r = 0; r < rows; ++r) {
        // The first half of the rows is the cap at a, the second the cap at b.
        const bool atB = r >= capRows;
        const int k = atB ? r - capRows : r;
        const double phi = atB ? M_PI / 2 * k / (capRows - 1) : -M_PI / 2 + M_PI / 2 * k / (capRows - 1);
        const TVec centre = atB ? b : a;
        for (int c = 0; c < kColumns; ++c) {
            const double theta = 2 * M_PI * c / kColumns;
            const TVec n = u * (std::cos(phi) * std::cos(theta)) + v * (std::cos(phi) * std::sin(theta)) +
                           w * std::sin(phi);
            grid.push_back({centre + n * radius, n});
        }
    }
    mesh.AddGrid(grid, rows, kColumns);
}

void BuildFigure(TMeshBuilder& m) {
    // Standing, the left arm raised in a wave, the right hand on the way to the hip; y is up, +z faces the
    // viewer.
    Ellipsoid(m, {0, 66, 0}, {15, 17, 15}, 14); // head
    Ellipsoid(m, {0, 63, 13}, {3, 4, 4}, 8);    // nose
    Capsule(m, {0, 42, 0}, {0, 52, 0}, 6.5);    // neck
    Ellipsoid(m, {0, 18, 0}, {25, 30, 14}, 14); // chest
    Ellipsoid(m, {0, -12, 0}, {21, 14, 13});    // hips
    for (int side = -1; side <= 1; side += 2) {
        const double s = side;
        const TVec shoulder{28 * s, 38, 0};
        const TVec elbow = side < 0 ? TVec{-50, 60, 4} : TVec{40, 10, 6};
        const TVec wrist = side < 0 ? TVec{-56, 86, 8} : TVec{36, -16, 14};
        Ellipsoid(m, shoulder, {10, 9, 9}, 10);                      // shoulder
        Capsule(m, shoulder, elbow, 7.5);                            // upper arm
        Capsule(m, elbow, wrist, 6.5);                               // forearm
        Ellipsoid(m, wrist + (wrist - elbow) * 0.25, {7, 8, 6}, 10); // hand
        const TVec hip{12 * s, -18, 0}, knee{15 * s, -56, 4}, ankle{16 * s, -90, 0};
        Capsule(m, hip, knee, 10);                          // thigh
        Capsule(m, knee, ankle, 8);                         // shin
        Ellipsoid(m, {16 * s, -94, 7}, {7.5, 4.5, 13}, 10); // foot
    }
}

void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendFloat(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    AppendLe32(out, bits);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vellum_gen_model <gubbe.myformat>\n");
        return 2;
    }
    TMeshBuilder mesh;
    BuildFigure(mesh);
    // Centre the figure's bounding box on the origin, about which the speaker part sways it.
    TVec lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const TVertex& v : mesh.Vertices) {
        lo = {std::min(lo.X, v.P.X), std::min(lo.Y, v.P.Y), std::min(lo.Z, v.P.Z)};
        hi = {std::max(hi.X, v.P.X), std::max(hi.Y, v.P.Y), std::max(hi.Z, v.P.Z)};
    }
    const TVec mid = (lo + hi) * 0.5;
    // Scaled so the tallest extent leaves a margin inside the view while the figure sways.
    const double halfTallest = std::max({hi.X - lo.X, hi.Y - lo.Y, hi.Z - lo.Z}) * 0.5;
    const double scale = 0.92 * FigureFormat::kHalfExtent / halfTallest;
    const uint32_t count = static_cast<uint32_t>(mesh.Vertices.size());
    std::vector<uint8_t> out;
    AppendLe32(out,
               FigureFormat::kHeaderBytes + FigureFormat::kFieldBytes + count * FigureFormat::kStride * 4);
    AppendLe32(out, FigureFormat::kGroup);
    AppendLe32(out, FigureFormat::kClassPrimitive);
    AppendLe32(out, 0);
    AppendLe32(out, FigureFormat::kStride);
    AppendLe32(out, count);
    AppendLe32(out, 0); // no index list: a plain triangle list
    AppendLe32(out, FigureFormat::kFormat);
    AppendLe32(out, 0); // key time
    for (const TVertex& v : mesh.Vertices) {
        const TVec p = (v.P - mid) * scale;
        for (double c : {p.X, p.Y, p.Z, v.N.X, v.N.Y, v.N.Z})
            AppendFloat(out, static_cast<float>(c));
    }
    if (!WriteFileBytes(argv[1], out)) {
        std::fprintf(stderr, "gen: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(stderr, "model: %u triangles, extent %.1f x %.1f x %.1f\n", count / 3, hi.X - lo.X,
                 hi.Y - lo.Y, hi.Z - lo.Z);
    return 0;
}
