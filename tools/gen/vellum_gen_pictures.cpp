// Paints the demo's pictures: a tileable kite-paper pattern, a dusk sky, kites cut out over it, a circuit
// board with a porthole panel in front, and two small textures. Usage: vellum_gen_pictures <run dir>
#include "tools/gen/TgaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// [SECTION] Colour and noise helpers

struct TColor {
    double R, G, B;
};

// Interpolates each channel linearly and does not clamp t, so callers that need a bounded blend
// pass a weight already held in 0 to 1.
TColor Mix(const TColor& a, const TColor& b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}
// Results may go above 1.0, as with the 1.08 fold in PaperTiles; Put clamps them when the pixel is
// stored.
TColor Scale(const TColor& c, double k) {
    return {c.R * k, c.G * k, c.B * k};
}
// Smoothstep from 0 to 1. The edges may be given in falling order, which turns the ramp around:
// Smooth(0.055, 0.048, 0.05) has t = 0.714 and gives about 0.80. The two edges must differ, since
// their difference is the divisor.
double Smooth(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
// Takes 0xRRGGBB and gives channels in 0 to 1; 0xf0b35a has red 240 / 255 = 0.94.
TColor Hex(uint32_t rgb) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

// Depends on nothing but its arguments, so a picture comes out the same on every run. The
// arithmetic is unsigned so that overflow wraps by definition, and negative coordinates convert to
// large unsigned values before the multiply.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Keeps the low 24 bits and divides by 2^24, so the result can be 0 but never reaches 1.
double Hash01(int x, int y, uint32_t seed) {
    return (Hash(x, y, seed) & 0xFFFFFF) / 16777216.0;
}

// In C++ the remainder takes the sign of v, hence the second step: for v = -1 and period 8 the
// remainder is -1, adding 8 gives 7, and 7 % 8 stays 7. The period must be positive.
int Wrap(int v, int period) {
    return ((v % period) + period) % period;
}

// Value noise that repeats every `period` lattice cells in both directions.
double PeriodicNoise(double x, double y, int period, uint32_t seed) {
    // floor rather than a plain cast, because a cast rounds towards zero and would put -0.5 in
    // cell 0 with a negative fraction.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // Wrapping the lattice index before hashing is what makes the noise repeat: corner `period`
    // reads the same value as corner 0.
    auto v = [&](int ix, int iy) { return Hash01(Wrap(ix, period), Wrap(iy, period), seed); };
    const double a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
    const double b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Fractal noise over a picture-sized domain; u and v in [0, 1) tile exactly.
double Fbm(double u, double v, int basePeriod, int octaves, uint32_t seed) {
    // Each octave doubles the frequency and halves the weight. The period doubles along with the
    // frequency, so every octave still closes on itself at u = 1 and v = 1. Dividing by the summed
    // weights (0.9375 for four octaves) keeps the result in 0 to 1; at least one octave is needed,
    // or this would be 0 / 0.
    double sum = 0.0, amp = 0.5, norm = 0.0;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * PeriodicNoise(u * period, v * period, period, seed + o * 101u);
        norm += amp;
        amp *= 0.5;
        period *= 2;
    }
    return sum / norm;
}

// Clamps before rounding, so out-of-range colours saturate instead of wrapping round in a byte.
// With a three-channel picture the alpha argument has no effect.
void Put(TGenPicture& p, int x, int y, const TColor& c, double alpha = 1.0) {
    uint8_t* px = p.At(x, y);
    px[0] = static_cast<uint8_t>(std::lround(std::clamp(c.R, 0.0, 1.0) * 255));
    px[1] = static_cast<uint8_t>(std::lround(std::clamp(c.G, 0.0, 1.0) * 255));
    px[2] = static_cast<uint8_t>(std::lround(std::clamp(c.B, 0.0, 1.0) * 255));
    if (p.Channels == 4) px[3] = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}

struct TPt {
    double X, Y;
};

// Even-odd test: counts the edges crossed by a ray running from the point towards larger x.
// Comparing with > on both ends counts a vertex lying on the ray once, and also means the division
// is reached only when the two Y values differ. For an empty polygon j wraps to a huge value, but
// the loop never runs and the result is false.
bool InsidePolygon(const std::vector<TPt>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].Y > y) != (poly[j].Y > y) &&
            x < (poly[j].X - poly[i].X) * (y - poly[i].Y) / (poly[j].Y - poly[i].Y) + poly[i].X)
            in = !in;
    }
    return in;
}

// Projects the point on the line through a and b, then clamps to the segment so that points beyond
// an end measure to that end. A segment of zero length gives the distance to a.
double SegmentDistance(double px, double py, const TPt& a, const TPt& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - a.X) * dx + (py - a.Y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - a.X - t * dx, py - a.Y - t * dy);
}

// [SECTION] bg.tga: kite-shaped paper tiles, seamless in both directions (the grid effect repeats it).

TGenPicture PaperTiles() {
    TGenPicture p(512, 256, 3);
    const TColor palette[5] = {Hex(0x1d2a5b), Hex(0x2f8f9d), Hex(0xf0b35a), Hex(0xe0605b), Hex(0xf3e6cc)};
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            // Diamond lattice: both coordinates advance by 8 whole cells across the picture, so it tiles.
            const double a = x / 64.0 + y / 32.0, b = x / 64.0 - y / 32.0;
            const int ca = static_cast<int>(std::floor(a)), cb = static_cast<int>(std::floor(b));
            const double fa = a - ca, fb = b - cb;
            // b runs negative down the picture (about -7.97 at x = 0, y = 255, so cell -8), and
            // Wrap brings such cells back to 0 to 7 so that opposite borders pick the same colour.
            const uint32_t h = Hash(Wrap(ca, 8), Wrap(cb, 8), 7u);
            TColor c = palette[h % 5];
            // Each diamond is folded along its long diagonal like a paper kite: one half catches the light.
            const double fold = (fa + fb < 1.0) ? 1.08 : 0.86;
            c = Scale(c, fold);
            // Distance to the nearest side of the diamond, in cell units. The next line darkens
            // the seam to 55 percent and is back at full colour 0.06 cells in.
            const double edge = std::min(std::min(fa, 1 - fa), std::min(fb, 1 - fb));
            c = Scale(c, 0.55 + 0.45 * Smooth(0.0, 0.06, edge));
            const double fibre = Fbm(x / 512.0, y / 256.0, 16, 4, 3u);
            c = Scale(c, 0.88 + 0.24 * fibre);
            Put(p, x, y, c);
        }
    }
    return p;
}

// [SECTION] bgpic2.tga: a dusk sky over far hills.

TGenPicture DuskSky() {
    TGenPicture p(512, 512, 3);
    const TColor top = Hex(0x141a46), mid = Hex(0x7a3f7d), low = Hex(0xf08a5d), horizon = Hex(0xffd27a);
    const double sunX = 0.68, sunY = 0.66;
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            const double u = (x + 0.5) / p.Width, v = (y + 0.5) / p.Height;
            // v grows downwards. Both ramps equal mid at v = 0.45, so the switch between them
            // leaves no visible line.
            TColor c = v < 0.45 ? Mix(top, mid, Smooth(0.0, 0.45, v)) : Mix(mid, low, Smooth(0.45, 0.72, v));
            c = Mix(c, horizon, Smooth(0.66, 0.78, v));
            const double d = std::hypot((u - sunX) * 1.0, (v - sunY) * 1.0);
            // The glow has weight 0.8 at the sun's centre and fades exponentially, to about 0.33
            // at a distance of 0.1. The disc is then laid over it with a soft edge between 0.048
            // and 0.055.
            c = Mix(c, Hex(0xfff1c4), std::exp(-d * 9.0) * 0.8);
            if (d < 0.055) c = Mix(c, Hex(0xfff8e8), Smooth(0.055, 0.048, d));
            // Cloud bands, stretched sideways and lit from below.
            const double cloud = Fbm(u * 0.5, v * 2.0, 4, 5, 11u);
            // Three weights multiplied: the noise must pass a threshold, the clouds fade in below
            // the top, and the falling ramp takes them out again by v = 0.72.
            const double band = Smooth(0.55, 0.75, cloud) * Smooth(0.1, 0.35, v) * Smooth(0.72, 0.5, v);
            c = Mix(c, Mix(Hex(0x3b2a5e), Hex(0xf5a37a), Smooth(0.2, 0.6, v)), band * 0.8);
            // About one pixel in 1500 becomes a star, fading to nothing at v = 0.4 where the test
            // stops.
            if (v < 0.4 && Hash(x, y, 5u) % 1500 == 0) c = Mix(c, Hex(0xffffff), 0.8 * (1.0 - v / 0.4));
            // Two ranges of hills, the nearer darker.
            const double far = 0.80 - 0.05 * Fbm(u, 0.3, 3, 3, 21u) - 0.03 * std::sin(u * 9.0);
            const double near = 0.88 - 0.06 * Fbm(u, 0.7, 2, 3, 23u) - 0.02 * std::sin(u * 5.0 + 1.0);
            if (v > far) c = Mix(c, Hex(0x3d2b55), Smooth(far, far + 0.004, v));
            if (v > near) c = Mix(c, Hex(0x1a1430), Smooth(near, near + 0.004, v));
            Put(p, x, y, c);
        }
    }
    return p;
}

// [SECTION] bg6.tga: paper kites on their strings, and a grassy rise; everything else is transparent.

struct TKite {
    // Position and Size are fractions of the picture, and Angle is in radians. Size is the length
    // from the centre to the top of the spine; the lower part is 1.3 times as long.
    double X, Y, Size, Angle;
    TColor A, B;
};

TGenPicture KitesFront() {
    TGenPicture p(512, 512, 4);
    const TKite kites[3] = {{0.27, 0.25, 0.14, -0.25, Hex(0xe0605b), Hex(0xf0b35a)},
                            {0.70, 0.16, 0.09, 0.2, Hex(0x2f8f9d), Hex(0xf3e6cc)},
                            {0.56, 0.44, 0.06, -0.1, Hex(0xf0b35a), Hex(0x1d2a5b)}};
    // Lies just below the bottom edge, so the strings run out of the picture instead of ending in
    // it.
    const TPt anchor{0.42, 1.02};
    const int ss = 4; // supersamples per axis
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            // Colour sums are weighted by coverage and divided by the total coverage at the end,
            // which keeps the empty background from darkening edge pixels. If 4 of the 16 samples
            // hit a red kite, the pixel is stored as full red with alpha 0.25.
            double ar = 0, ag = 0, ab = 0, aa = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const double u = (x + (sx + 0.5) / ss) / p.Width, v = (y + (sy + 0.5) / ss) / p.Height;
                    TColor c{0, 0, 0};
                    double a = 0.0;
                    // The rise in the foreground, with blades of grass along its edge.
                    const double ground =
                        0.9 - 0.05 * std::sin(u * 4.0 + 0.5) - 0.015 * Fbm(u * 4, 0.5, 8, 3, 31u);
                    // The sixth power narrows the sine humps into thin spikes, about 57 across the
                    // picture and at most 0.025 high.
                    const double blades = 0.025 * std::pow(std::fabs(std::sin(u * 180.0)), 6.0);
                    if (v > ground - blades) {
                        c = Mix(Hex(0x22402a), Hex(0x0e1c14), Smooth(ground, 1.0, v));
                        a = 1.0;
                    }
                    // Whatever is painted later in a sample replaces what was there, so strings
                    // cover the grass and a later kite with its string covers an earlier one.
                    for (const TKite& k : kites) {
                        // Strings first, so the kites lie over them.
                        const TPt tail{k.X, k.Y + k.Size * 1.3};
                        // Control point of a quadratic curve, not a point on it: the string passes
                        // only half this offset, (0.025, 0.03), from the middle of the straight
                        // line.
                        const TPt sag{(tail.X + anchor.X) / 2 + 0.05, (tail.Y + anchor.Y) / 2 + 0.06};
                        double best = 1e9;
                        TPt prev = tail;
                        for (int i = 1; i <= 24; ++i) {
                            const double t = i / 24.0;
                            const TPt q{
                                (1 - t) * (1 - t) * tail.X + 2 * t * (1 - t) * sag.X + t * t * anchor.X,
                                (1 - t) * (1 - t) * tail.Y + 2 * t * (1 - t) * sag.Y + t * t * anchor.Y};
                            // The curve is measured as 24 straight pieces, keeping the smallest
                            // distance. The 0.0018 limit below is a half width, which makes the
                            // string a little under two pixels wide.
                            best = std::min(best, SegmentDistance(u, v, prev, q));
                            prev = q;
                        }
                        if (best < 0.0018) {
                            c = Hex(0xf3e6cc);
                            a = 1.0;
                        }
                        // The kite: a long diamond turned by its angle, two colours split along the spine.
                        const double ca = std::cos(k.Angle), sa = std::sin(k.Angle);
                        // Turns the sample into the kite's own frame rather than turning the kite,
                        // so the outline, the colour split and the spars can all be tested against
                        // upright axes.
                        const double lx = (u - k.X) * ca + (v - k.Y) * sa,
                                     ly = -(u - k.X) * sa + (v - k.Y) * ca;
                        const std::vector<TPt> shape = {{0, -k.Size},
                                                        {k.Size * 0.62, -k.Size * 0.25},
                                                        {0, k.Size * 1.3},
                                                        {-k.Size * 0.62, -k.Size * 0.25}};
                        if (InsidePolygon(shape, lx, ly)) {
                            const bool left = lx < 0, upper = ly < -k.Size * 0.25;
                            // The colours alternate over the four quarters: A is at upper right
                            // and lower left, B at upper left and lower right.
                            c = (left != upper) ? k.A : k.B;
                            c = Scale(c, 0.85 + 0.15 * Fbm(u, v, 32, 2, 41u));
                            // Distance to the nearer of the spine and the crossbar, which sits at
                            // the widest part of the diamond.
                            const double spar = std::min(std::fabs(lx), std::fabs(ly + k.Size * 0.25));
                            if (spar < k.Size * 0.03) c = Hex(0x3b2418);
                            a = 1.0;
                        }
                        // Bows on the tail.
                        for (int i = 1; i <= 4; ++i) {
                            const TPt b{k.X - 0.02 * i * std::sin(i * 1.7), k.Y + k.Size * 1.3 + 0.045 * i};
                            // A weighted sum of the absolute offsets bounds a small diamond, 0.011
                            // high and about 0.007 wide on either side of its centre.
                            if (std::fabs(u - b.X) * 1.6 + std::fabs(v - b.Y) < 0.011) {
                                c = (i % 2) ? k.A : k.B;
                                a = 1.0;
                            }
                        }
                    }
                    ar += c.R * a;
                    ag += c.G * a;
                    ab += c.B * a;
                    aa += a;
                }
            }
            const double n = ss * ss;
            // A pixel that no sample covered has no colour to recover, and dividing by aa would be
            // 0 / 0.
            const TColor c = aa > 0 ? TColor{ar / aa, ag / aa, ab / aa} : TColor{0, 0, 0};
            Put(p, x, y, c, aa / n);
        }
    }
    return p;
}

// [SECTION] kretslopp_bak24.tga: a circuit board, traces routed on a grid with diagonal bends.

TGenPicture CircuitBoard() {
    TGenPicture p(512, 512, 3);
    // Coverage masks in row order, from 0 for bare board to 1 for full metal. Drawing everything
    // here first lets the pads be painted over all traces, whatever order they were stamped in.
    std::vector<double> copper(512 * 512, 0.0), pads(512 * 512, 0.0);
    // Stamps a disc with a soft edge 1.4 pixels wide, half covered at radius r. Taking the maximum
    // keeps overlapping stamps along a trace from building up past 1, and the loop bounds clip the
    // disc to the picture.
    auto stamp = [&](std::vector<double>& layer, double cx, double cy, double r) {
        for (int y = std::max(0, static_cast<int>(cy - r - 2));
             y <= std::min(511, static_cast<int>(cy + r + 2)); ++y)
            for (int x = std::max(0, static_cast<int>(cx - r - 2));
                 x <= std::min(511, static_cast<int>(cx + r + 2)); ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                layer[y * 512 + x] = std::max(layer[y * 512 + x], Smooth(r + 0.7, r - 0.7, d));
            }
    };
    // A fixed start gives the same sequence each run. Every call to rnd advances it, so adding or
    // removing one changes all that is drawn afterwards.
    uint32_t state = 12345u;
    auto rnd = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods in a generator of this kind.
        return (state >> 8) % n;
    };
    // Neighbouring entries are 45 degrees apart, so adding 1 or 7 modulo 8 bends one step either
    // way. Even entries are the straight directions, which is why a trace starts with rnd(4) * 2.
    const int dirs[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int trace = 0; trace < 70; ++trace) {
        // Starts on a 16-pixel grid, from 16 to 496. Segment lengths are multiples of 16 too, and
        // a diagonal step moves one pixel on both axes, so uninterrupted segments end on the grid
        // again.
        double x = 16.0 + 16.0 * rnd(31), y = 16.0 + 16.0 * rnd(31);
        int dir = static_cast<int>(rnd(4)) * 2;
        const double width = trace % 5 == 0 ? 3.2 : 1.6;
        stamp(pads, x, y, width + 3.0);
        const int segments = 3 + static_cast<int>(rnd(5));
        for (int s = 0; s < segments; ++s) {
            const int len = 16 * (1 + static_cast<int>(rnd(5)));
            for (int i = 0; i < len; ++i) {
                x += dirs[dir][0];
                y += dirs[dir][1];
                // Ends this segment only; the remaining ones still run, starting from the point
                // just past the border.
                if (x < 4 || y < 4 || x > 507 || y > 507) break;
                stamp(copper, x, y, width);
            }
            dir = (dir + (rnd(2) ? 1 : 7)) % 8; // bend by 45 degrees
        }
        stamp(pads, x, y, width + 3.0);
    }
    for (int i = 0; i < 60; ++i)
        stamp(pads, 8.0 + rnd(496), 8.0 + rnd(496), 2.5);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const double u = x / 512.0, v = y / 512.0;
            TColor c = Mix(Hex(0x0b2a1c), Hex(0x124630), Fbm(u, v, 8, 5, 51u));
            const double cu = copper[y * 512 + x], pd = pads[y * 512 + x];
            const TColor metal = Mix(Hex(0xb07a2a), Hex(0xf2cf73), Fbm(u, v, 64, 2, 53u));
            // Traces use the metal colour at 75 percent and pads use it in full, so pads stand out
            // where the two overlap.
            c = Mix(c, Scale(metal, 0.75), cu);
            c = Mix(c, metal, pd);
            // Drill holes in the middle of the larger pads.
            if (pd > 0.9 && Hash(x / 6, y / 6, 57u) % 3 == 0) c = Mix(c, Hex(0x050807), 0.0);
            Put(p, x, y, c);
        }
    }
    return p;
}

// [SECTION] kretslopp_fram.tga: a riveted metal panel with portholes through which the board shows.

TGenPicture PortholePanel() {
    TGenPicture p(512, 512, 4);
    struct THole {
        double X, Y, R;
    };
    const THole holes[] = {
        {0.5, 0.5, 0.3}, {0.12, 0.16, 0.08}, {0.88, 0.16, 0.08}, {0.12, 0.84, 0.08}, {0.88, 0.84, 0.08}};
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const double u = (x + 0.5) / 512.0, v = (y + 0.5) / 512.0;
            // Becomes the signed distance to the closest hole's edge: negative inside a hole,
            // positive on the panel. The rim and the alpha both derive from it.
            double nearest = 1e9;
            for (const THole& h : holes)
                nearest = std::min(nearest, std::hypot(u - h.X, v - h.Y) - h.R);
            // Dark brushed steel, so the white credits stay readable over it: noise stretched along x.
            TColor c = Mix(Hex(0x1c1f26), Hex(0x474d57), Fbm(u * 0.125, v * 4, 8, 4, 61u));
            // A bevelled rim around each hole, lit from the upper left.
            if (nearest < 0.025) {
                double rimLight = 0.5;
                for (const THole& h : holes) {
                    const double d = std::hypot(u - h.X, v - h.Y);
                    // Compares the direction from the hole's centre with the upper left. Straight
                    // up-left gives 0.5 + 0.35 * 1.414, about 0.99, and the opposite side about
                    // 0.01. The tiny term keeps the division defined at the centre. With these
                    // holes no two rims overlap, so one hole at most sets the light.
                    if (d - h.R < 0.025) rimLight = 0.5 + 0.5 * (-(u - h.X) - (v - h.Y)) / (d + 1e-9) * 0.7;
                }
                c = Mix(Hex(0x1a1c20), Hex(0xc9ced6), rimLight);
            }
            // Rivets along the border.
            const double border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            if (border < 0.045) {
                // Along the left and right strips the rivets are counted by v, elsewhere by u.
                const double along = (u < 0.045 || u > 0.955) ? v : u;
                // Splits the side into 24 cells and measures from the middle of each, -0.5 to 0.5.
                // Dividing by 24 below returns to picture units, so that the rivets come out
                // round.
                const double cell = along * 24 - std::floor(along * 24) - 0.5;
                if (std::hypot(cell / 24, border - 0.022) < 0.008) c = Hex(0xd8dde3);
            }
            // Transparent inside the holes and opaque outside, with a ramp about two pixels wide
            // across the edge.
            const double alpha = Smooth(-0.002, 0.002, nearest);
            Put(p, x, y, c, alpha);
        }
    }
    return p;
}

// [SECTION] Small textures: a fake sphere-mapped sky and a tileable tomato skin.

TGenPicture FakeEnvironment() {
    TGenPicture p(128, 128, 3);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Both coordinates run from -1 to 1, so r = 1 is the circle touching the picture's
            // sides; the corners beyond it get a flat dark colour.
            const double u = (x + 0.5) / 64.0 - 1.0, v = (y + 0.5) / 64.0 - 1.0, r = std::hypot(u, v);
            TColor c = v < 0.1 ? Mix(Hex(0x2a3a8a), Hex(0xf3b37a), Smooth(-1.0, 0.1, v))
                               : Mix(Hex(0x3a2a30), Hex(0x120c10), Smooth(0.1, 1.0, v));
            // A white highlight up and to the left of the centre, added before the corners are
            // filled.
            c = Mix(c, Hex(0xffffff), std::exp(-std::hypot(u + 0.35, v + 0.4) * 7.0));
            if (r > 1.0) c = Hex(0x120c10);
            Put(p, x, y, c);
        }
    }
    return p;
}

TGenPicture TomatoSkin() {
    TGenPicture p(128, 128, 3);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double u = x / 128.0, v = y / 128.0;
            // u and v span exactly one period, so the skin tiles. The specks below are single
            // pixels, about one in 90, and have no shape that a border could cut.
            const double n = Fbm(u, v, 4, 5, 71u);
            TColor c = Mix(Hex(0x8e1410), Hex(0xf0402a), n);
            if (Hash(x, y, 73u) % 90 == 0) c = Mix(c, Hex(0xf6c15a), 0.7);
            Put(p, x, y, c);
        }
    }
    return p;
}

} // namespace

// Returns 0 on success, 1 when a picture cannot be written and 2 for a wrong argument count.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vellum_gen_pictures <run dir>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* Name;
        // The painters share one signature without arguments, so a new picture needs only its
        // function and a row in this table.
        TGenPicture (*Paint)();
    } pictures[] = {{"bg.tga", PaperTiles},
                    {"bgpic2.tga", DuskSky},
                    {"bg6.tga", KitesFront},
                    {"kretslopp_bak24.tga", CircuitBoard},
                    {"kretslopp_fram.tga", PortholePanel},
                    {"fejk2.tga", FakeEnvironment},
                    {"tomato1.tga", TomatoSkin}};
    for (const auto& pic : pictures) {
        // Each picture is painted, encoded and written before the next begins. The first failure
        // stops the run, leaving the earlier files in place and the later pictures unpainted.
        if (!WriteFileBytes(dir + "/" + pic.Name, EncodeTga(pic.Paint()))) {
            std::fprintf(stderr, "gen: cannot write %s/%s\n", dir.c_str(), pic.Name);
            return 1;
        }
    }
    return 0;
}
