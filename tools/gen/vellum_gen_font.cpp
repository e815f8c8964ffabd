// Draws the text canvas's font picture and writes it both as a TGA file and as the C++ source of the
// program's "FONT" resource. Usage: vellum_gen_font <font.tga> <FontResource.cpp>
#include "tools/gen/FontLayout.h"
#include "tools/gen/TgaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// [SECTION] Glyph outlines: strokes on a 10 x 14 design grid, y downwards.

struct TPoint {
    // Design units, not pixels. Points may leave the 10 x 14 grid a little, as the comma's tail
    // does at y 15.2.
    double X, Y;
};
using TStroke = std::vector<TPoint>;

// Collects a glyph as polylines. Each call returns the pen, so a letter is written as one chain;
// curves are flattened to short segments here, and the rasteriser sees only points.
class TGlyphPen {
public:
    TGlyphPen& M(double x, double y) {
        Strokes.push_back({{x, y}});
        return *this;
    }
    TGlyphPen& L(double x, double y) {
        // Extends the latest stroke, so an M or A call has to come first; with no stroke there is
        // no back() to extend.
        Strokes.back().push_back({x, y});
        return *this;
    }
    // Elliptic arc from angle a0 to a1 (degrees; 0 = right, 90 = down), continuing the current stroke when
    // it starts where that stroke ends.
    TGlyphPen& A(double cx, double cy, double rx, double ry, double a0, double a1) {
        // About one segment per 6 degrees and at least 4: a full turn gets 60 segments, a 90
        // degree arc 15.
        const int steps = std::max(4, static_cast<int>(std::fabs(a1 - a0) / 6));
        TStroke arc;
        for (int i = 0; i <= steps; ++i) {
            // The sign of a1 - a0 sets the direction: rising angles run clockwise on the picture
            // because y points down. The loop includes the last step, so the arc ends exactly on
            // a1.
            const double a = (a0 + (a1 - a0) * i / steps) * M_PI / 180.0;
            arc.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
        }
        if (!Strokes.empty() && !Strokes.back().empty()) {
            const TPoint& last = Strokes.back().back();
            // The tolerance lets ends that don't quite meet still join, with a short line between
            // them. The 5 relies on it: its arc starts about 0.79 from the end of the straight
            // stroke, just inside the limit.
            if (std::hypot(last.X - arc[0].X, last.Y - arc[0].Y) < 0.8) {
                Strokes.back().insert(Strokes.back().end(), arc.begin(), arc.end());
                return *this;
            }
        }
        Strokes.push_back(arc);
        return *this;
    }
    // M is placed where the arc starts, so both form one stroke. The ellipse is smaller than the
    // pen's half width, so it fills in solid.
    TGlyphPen& Dot(double x, double y) { return M(x + 0.6, y).A(x, y, 0.6, 0.45, 0, 360); }

    std::vector<TStroke> Strokes;
};

// A character without a case returns no strokes and so gets a blank cell.
std::vector<TStroke> GlyphStrokes(char c) {
    TGlyphPen p;
    switch (c) {
    case 'A':
        p.M(0, 14).L(5, 0).L(10, 14).M(2.1, 9.5).L(7.9, 9.5);
        break;
    case 'B':
        p.M(0, 7).L(0, 0).L(5.5, 0).A(5.5, 3.5, 3.6, 3.5, -90, 90).L(0, 7).L(0, 14).L(6, 14);
        p.M(6, 7).A(6, 10.5, 4, 3.5, -90, 90);
        break;
    case 'C':
        // Falling angles draw anticlockwise from upper right to lower right (-315 is the same
        // direction as 45), leaving the right side open.
        p.A(5.4, 7, 5.1, 7, -45, -315);
        break;
    case 'D':
        p.M(0, 0).L(0, 14).L(3.5, 14).A(3.5, 7, 6.3, 7, 90, -90).L(0, 0);
        break;
    case 'E':
        p.M(10, 0).L(0, 0).L(0, 14).L(10, 14).M(0, 7).L(7, 7);
        break;
    case 'F':
        p.M(10, 0).L(0, 0).L(0, 14).M(0, 7).L(7, 7);
        break;
    case 'G':
        p.A(5.3, 7, 4.9, 7, -45, -360).L(10.2, 14).M(10.2, 7.5).L(6, 7.5);
        break;
    case 'H':
        p.M(0, 0).L(0, 14).M(10, 0).L(10, 14).M(0, 7).L(10, 7);
        break;
    case 'I':
        p.M(5, 0).L(5, 14).M(2, 0).L(8, 0).M(2, 14).L(8, 14);
        break;
    case 'J':
        p.M(9, 0).L(9, 10).A(5, 10, 4, 4, 0, 180);
        break;
    case 'K':
        p.M(0, 0).L(0, 14).M(9.5, 0).L(0, 9).M(3.2, 6.3).L(10, 14);
        break;
    case 'L':
        p.M(0, 0).L(0, 14).L(9.5, 14);
        break;
    case 'M':
        p.M(0, 14).L(0, 0).L(5, 9).L(10, 0).L(10, 14);
        break;
    case 'N':
        p.M(0, 14).L(0, 0).L(10, 14).L(10, 0);
        break;
    case 'O':
        p.A(5, 7, 5, 7, 0, 360);
        break;
    case 'P':
        p.M(0, 14).L(0, 0).L(6, 0).A(6, 4, 4, 4, -90, 90).L(0, 8);
        break;
    case 'Q':
        p.A(5, 7, 5, 7, 0, 360).M(6, 10).L(10.2, 14.2);
        break;
    case 'R':
        p.M(0, 14).L(0, 0).L(6, 0).A(6, 4, 4, 4, -90, 90).L(0, 8).M(5.2, 8).L(10, 14);
        break;
    case 'S':
        p.A(5, 3.6, 4.6, 3.6, -25, -270).A(5, 10.6, 5, 3.4, -90, 155);
        break;
    case 'T':
        p.M(0, 0).L(10, 0).M(5, 0).L(5, 14);
        break;
    case 'U':
        p.M(0, 0).L(0, 9).A(5, 9, 5, 5, 180, 0).L(10, 0);
        break;
    case 'V':
        p.M(0, 0).L(5, 14).L(10, 0);
        break;
    case 'W':
        p.M(0, 0).L(2.5, 14).L(5, 4).L(7.5, 14).L(10, 0);
        break;
    case 'X':
        p.M(0, 0).L(10, 14).M(10, 0).L(0, 14);
        break;
    case 'Y':
        p.M(0, 0).L(5, 7).L(10, 0).M(5, 7).L(5, 14);
        break;
    case 'Z':
        p.M(0, 0).L(10, 0).L(0, 14).L(10, 14);
        break;
    case '1':
        p.M(2, 3).L(6, 0).L(6, 14).M(2, 14).L(10, 14);
        break;
    case '2':
        p.A(5, 4, 4.6, 4, -165, 30).L(0, 14).L(10, 14);
        break;
    case '3':
        p.A(5, 3.6, 4.4, 3.6, -160, 90).A(5, 10.5, 5, 3.5, -90, 160);
        break;
    case '4':
        p.M(7, 14).L(7, 0).L(0, 10).L(10, 10);
        break;
    case '5':
        p.M(9.5, 0).L(1, 0).L(0.5, 6.3).A(4.8, 9.6, 5, 4.4, -135, 150);
        break;
    case '6':
        // The second arc starts at 180, where the stem ends, and goes a full turn to 540 to close
        // the bowl.
        p.A(9, 9.5, 8.8, 9, -95, -180).A(5, 9.5, 4.8, 4.5, 180, 540);
        break;
    case '7':
        p.M(0, 0).L(10, 0).L(3.5, 14);
        break;
    case '8':
        p.A(5, 3.5, 4, 3.5, 90, 450).A(5, 10.5, 5, 3.5, -90, 270);
        break;
    case '9':
        p.A(5, 4.5, 4.8, 4.5, 0, 360).A(1, 4.5, 8.8, 9, 0, 85);
        break;
    case '0':
        // The slanting bar sets the zero apart from the letter O.
        p.A(5, 7, 4.6, 7, 0, 360).M(7.8, 2).L(2.2, 12);
        break;
    case ':':
        p.Dot(5, 4).Dot(5, 11.5);
        break;
    case ',':
        p.Dot(5, 12).M(5.4, 12.4).L(3.8, 15.2);
        break;
    default:
        break; // the space has no ink
    }
    return p.Strokes;
}

// [SECTION] Rasterising: distance to the strokes gives an anti-aliased pen of fixed width.

double DistanceToSegment(double px, double py, const TPoint& a, const TPoint& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    // t is where the pixel projects onto the line, 0 at a and 1 at b. A segment of zero length
    // would divide by zero, so it counts as the point a.
    double t = len2 > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / len2 : 0.0;
    // Limiting t to the segment makes distances beyond an end count from the end point, which
    // gives strokes round ends.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.X + t * dx), py - (a.Y + t * dy));
}

void DrawGlyph(TGenPicture& picture, int index) {
    const std::vector<TStroke> strokes = GlyphStrokes(FontLayout::kCharacters[index]);
    const int left = FontLayout::CellLeft(index), top = FontLayout::CellTop(index);
    // Design grid to cell pixels: 17 x 29 pixel letters centred in the 24 x 42 cell, clear of its border.
    const double scaleX = 1.7, scaleY = 2.1, offsetX = 3.5, offsetY = 6.0;
    const double halfPen = 1.75;
    for (int y = 0; y < FontLayout::kCellHeight; ++y) {
        for (int x = 0; x < FontLayout::kCellWidth; ++x) {
            // Distances are measured from the pixel's centre, hence the half.
            const double px = x + 0.5, py = y + 0.5;
            // With no strokes this stays huge, coverage becomes 0 and the whole cell is written
            // white.
            double best = 1e9;
            for (const TStroke& s : strokes) {
                for (size_t i = 0; i < s.size(); ++i) {
                    const TPoint a{offsetX + s[i].X * scaleX, offsetY + s[i].Y * scaleY};
                    // The last point is paired with itself, so a stroke of a single point still
                    // leaves ink and strokes aren't closed on their own.
                    const TPoint& q = s[i + 1 < s.size() ? i + 1 : i];
                    const TPoint b{offsetX + q.X * scaleX, offsetY + q.Y * scaleY};
                    best = std::min(best, DistanceToSegment(px, py, a, b));
                }
            }
            // The edge fades over one pixel: distance 1.25 or less is full ink, 1.75 is half, and
            // 2.25 or more is none.
            const double coverage = std::clamp(halfPen + 0.5 - best, 0.0, 1.0);
            const int level = static_cast<int>(std::lround(coverage * 15)); // 16 grey levels
            // Ink is dark: level 15 gives 0 and level 0 gives 255. Half coverage rounds to level
            // 8, which gives 119.
            picture.At(left + x, top + y)[0] = static_cast<uint8_t>(255 - level * 17);
        }
    }
}

std::string ResourceSource(const std::vector<uint8_t>& bytes) {
    std::string out = "// Generated by vellum_gen_font: the program's built-in font picture.\n"
                      "#include \"engine/Resources.h\"\n\n"
                      "namespace {\nconst uint8_t kFontTga[] = {\n";
    // The longest text is "255," with its closing zero, 5 bytes.
    char buf[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%u,", static_cast<unsigned>(bytes[i]));
        out += buf;
        if (i % 24 == 23) out += '\n';
    }
    // The list ends in a comma, which C++ allows in an initialiser.
    out += "\n};\n} // namespace\n\n"
           "const TProgramResource ProgramResources[] = {{\"TGA\", \"FONT\", kFontTga, sizeof kFontTga}};\n"
           "const size_t ProgramResourceCount = 1;\n";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vellum_gen_font <font.tga> <FontResource.cpp>\n");
        return 2;
    }
    TGenPicture picture(FontLayout::kPictureSize, FontLayout::kPictureSize, 1);
    // A new picture is all zeros, which here means full ink, so the area outside the cells has to
    // be made white too.
    std::fill(picture.Pixels.begin(), picture.Pixels.end(), 255);
    for (int i = 0; i < FontLayout::kCharacterCount; ++i)
        DrawGlyph(picture, i);
    const std::vector<uint8_t> tga = EncodeTga(picture);
    // The source is built from the encoded TGA bytes, so the file and the built-in resource hold
    // the same picture.
    const std::string source = ResourceSource(tga);
    // If the first write fails the second isn't tried; if only the second fails, the TGA file
    // stays behind.
    if (!WriteFileBytes(argv[1], tga) ||
        !WriteFileBytes(argv[2], std::vector<uint8_t>(source.begin(), source.end()))) {
        std::fprintf(stderr, "gen: cannot write the font files\n");
        return 1;
    }
    return 0;
}
