// vellum_section_bench: what each section of the shipped script costs to draw, against a floor frame (clear,
// one full-screen blended quad of a 512 x 512 mipmapped texture, swap) drawn in the same process and run.
// Every time includes finishing the GL work (glFinish). Run it from the demo directory (default: the
// build's).
//
// It draws on the framebuffer a display gives the demo: 8 bits a colour, 24-bit depth, 8-bit stencil.
// Offscreen, Mesa also offers 10-bit colour, which the demo's format choice prefers (the capture tool's
// pictures are drawn so); there every pixel costs about a quarter more, floor included, so a floor timed
// there is no longer the floor a plain RGBA8 program measures. --rgb10 times on that framebuffer instead.
#include "tools/capture/CaptureSession.h"

#include "engine/Device.h"
#include "parts/Registration.h"
#include "platform/Allocator.h"
#include "platform/Audio.h"
#include "platform/Environment.h"
#include "platform/OpenGL.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFps = 60.0;
constexpr double kStep = 100.0 / kFps;   // centiseconds a frame
constexpr double kSectionLength = 400.0; // 4 s of each section is timed
constexpr double kLeadIn = 100.0;        // drawn first, untimed, so fades and signals have their state
constexpr int kFloorFrames = 240;
constexpr int kLocalFloorFrames = 60; // drawn again just before each section: a busy machine drifts

struct TSection {
    double Start;
    const char* What;
};

// The sections of the shipped script, by what is on screen.
const TSection kSections[] = {
    {0, "sky, kites"},
    {1536, "grid floor"},
    {2304, "grid, figure"},
    {3072, "tubes"},
    {4608, "circuit board, figure, portholes"},
    {6144, "quills"},
    {6912, "tearing sheet"},
    {7680, "grid with tubes"},
    {9216, "quills, ember colours"},
    {9984, "sky, figure, kites"},
    {11000, "credits"},
};

struct TStats {
    double Median = 0, P99 = 0;
};

TStats Summarise(std::vector<double> ms) {
    TStats s;
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    s.Median = ms[ms.size() / 2];
    s.P99 = ms[std::min(ms.size() - 1, size_t(std::ceil(ms.size() * 0.99)) - 1)];
    return s;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor: the least a frame of the demo does, drawn with plain GL.
class TFloorFrame {
public:
    TFloorFrame() {
        std::vector<uint8_t> pixels(512 * 512 * 4);
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                uint8_t* p = &pixels[size_t(y * 512 + x) * 4];
                p[0] = uint8_t(x / 2);
                p[1] = uint8_t(y / 2);
                p[2] = uint8_t((x ^ y) & 0xff);
                p[3] = uint8_t(128 + ((x + y) & 0x7f));
            }
        }
        glGenTextures(1, &Texture);
        glBindTexture(GL_TEXTURE_2D, Texture);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, 512, 512, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~TFloorFrame() { glDeleteTextures(1, &Texture); }

    void Draw() {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, Texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(0, 0);
        glTexCoord2f(1, 0), glVertex2f(1, 0);
        glTexCoord2f(1, 1), glVertex2f(1, 1);
        glTexCoord2f(0, 1), glVertex2f(0, 1);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }

private:
    GLuint Texture = 0;
};

TStats TimeFloor(TCaptureSession& session, TFloorFrame& floor, int frames) {
    std::vector<double> ms;
    for (int n = 0; n < frames; ++n) {
        const auto start = Clock::now();
        floor.Draw();
        session.GetDevice().Present();
        glFinish();
        ms.push_back(MsSince(start));
    }
    return Summarise(ms);
}

// Continues the clock from `previous` up to the section, then times kSectionLength of it.
TStats TimeSection(TCaptureSession& session, const TSection& section, double& previous) {
    std::vector<double> ms;
    const double leadIn = std::max(section.Start - kLeadIn, 0.0);
    for (int n = 0;; ++n) {
        const double time = leadIn + n * kStep;
        if (time >= section.Start + kSectionLength) break;
        const auto start = Clock::now();
        const bool drawn = session.DrawFrame(time, float(time - previous));
        glFinish();
        if (time >= section.Start && drawn) ms.push_back(MsSince(start));
        previous = time;
    }
    return Summarise(ms);
}

// The capture's read-back of one frame, by way: straight to memory in a given order (then turned upright RGB
// the cheapest way for that order), or through a pixel buffer (the read started, then mapped and turned
// upright). The ways take turns frame by frame, so a busy machine slows them alike.
void TimeReadBack(TCaptureSession& session) {
    std::vector<uint8_t> pixels(size_t(kCaptureWidth) * kCaptureHeight * 4), rgb(kCaptureFrameBytes);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(pixels.size()), nullptr, GL_STREAM_READ);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    struct TWay {
        const char* Name;
        GLenum Format;
        bool ViaBuffer;
        std::vector<double> Issue, Take;
    };
    TWay ways[] = {{"RGB into memory", GL_RGB, false, {}, {}},
                   {"RGBA into memory", GL_RGBA, false, {}, {}},
                   {"BGRA into memory", GL_BGRA, false, {}, {}},
                   {"RGBA via pixel buffer", GL_RGBA, true, {}, {}},
                   {"BGRA via pixel buffer", GL_BGRA, true, {}, {}}};
    std::vector<uint8_t> readBack, frame;
    for (int n = 0; n < 100; ++n) {
        for (TWay& way : ways) {
            session.DrawFrame(4700 + n * kStep, float(kStep)); // a busy frame, its texture caches warm
            glFinish();
            auto start = Clock::now();
            if (way.Format == GL_RGB) {
                ReadFrameUpright(readBack, frame);
                way.Issue.push_back(MsSince(start));
                way.Take.push_back(0);
                continue;
            }
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            if (way.ViaBuffer) glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glReadPixels(0, 0, kCaptureWidth, kCaptureHeight, way.Format, GL_UNSIGNED_BYTE,
                         way.ViaBuffer ? nullptr : pixels.data());
            way.Issue.push_back(MsSince(start));
            start = Clock::now();
            if (way.ViaBuffer) {
                const auto* mapped =
                    static_cast<const uint8_t*>(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
                if (mapped) std::memcpy(pixels.data(), mapped, pixels.size());
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            }
            UprightRgbFromReadBack(pixels.data(), rgb.data()); // the order only swaps two bytes
            way.Take.push_back(MsSince(start));
        }
    }
    std::printf("\n%-28s %8s %8s   (median ms, drawn frame finished first)\n", "read-back of a frame", "read",
                "upright");
    for (TWay& way : ways)
        std::printf("%-28s %8.2f %8.2f\n", way.Name, Summarise(way.Issue).Median, Summarise(way.Take).Median);
    glDeleteBuffers(1, &buffer);
}

} // namespace

// The framebuffer's colour, depth and stencil bits, for the table's heading.
std::string FramebufferBits() {
    const GLenum names[] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,
                            GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    GLint bits[6] = {};
    for (int i = 0; i < 6; ++i)
        glGetIntegerv(names[i], &bits[i]);
    char text[96];
    std::snprintf(text, sizeof text, "RGBA %d/%d/%d/%d, depth %d, stencil %d", bits[0], bits[1], bits[2],
                  bits[3], bits[4], bits[5]);
    return text;
}

int main(int argc, char** argv) {
    KeepLargeBlocksInHeap(); // as the demo's programs do
    const char* dir = VELLUM_RUN_DIR;
    bool readBack = false, rgb10 = false;
    std::vector<double> only; // section starts to time; empty: all
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--read-back") == 0) {
            readBack = true;
        } else if (std::strcmp(argv[i], "--rgb10") == 0) {
            rgb10 = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only.push_back(std::atof(argv[++i]));
        } else if (argv[i][0] != '-') {
            dir = argv[i];
        } else {
            std::fprintf(stderr,
                         "usage: vellum_section_bench [--read-back] [--rgb10] [--only CS]... [DEMO_DIR]\n"
                         "  --only CS: time only the section starting at CS (repeatable), e.g. under perf\n");
            return 2;
        }
    }
    // Mesa's own switch for its 10-bit formats; other drivers ignore it.
    if (!rgb10) SetEnvironmentValue("allow_rgb10_configs", "false", false);
    if (chdir(dir) != 0) {
        std::perror(dir);
        return 1;
    }
    try {
        TCaptureSession session(RegisterDemoParts);
        // The music is decoded on a thread of its own for a moment after the start: a floor timed then
        // would share the machine with it.
        if (const TDecodedMusic* music = session.GetMusic(); music && music->IsValid())
            music->WaitUntilDecoded();
        std::printf(
            "ms a frame, drawn and finished (glFinish); %g fps steps, %g s of each section after %g s "
            "of lead-in; %s\n\n",
            kFps, kSectionLength / 100, kLeadIn / 100, FramebufferBits().c_str());
        std::printf("%-34s %-12s %8s %8s %8s %8s\n", "section", "cs", "median", "p99", "floor", "x floor");
        TFloorFrame floorFrame;
        const TStats floor = TimeFloor(session, floorFrame, kFloorFrames);
        std::printf("%-34s %-12s %8.2f %8.2f %8.2f %8.2f\n", "floor (clear, blended 512^2 quad)", "-",
                    floor.Median, floor.P99, floor.Median, 1.0);
        std::fflush(stdout);
        double previous = 0;
        for (const TSection& section : kSections) {
            if (!only.empty() && std::find(only.begin(), only.end(), section.Start) == only.end()) continue;
            // The ratio is to the floor measured right before the section, so load that comes and goes on
            // the machine cancels out.
            const TStats local = TimeFloor(session, floorFrame, kLocalFloorFrames);
            const TStats s = TimeSection(session, section, previous);
            char range[32];
            std::snprintf(range, sizeof range, "%.0f-%.0f", section.Start, section.Start + kSectionLength);
            std::printf("%-34s %-12s %8.2f %8.2f %8.2f %8.2f\n", section.What, range, s.Median, s.P99,
                        local.Median, s.Median / local.Median);
            std::fflush(stdout);
        }
        if (readBack) TimeReadBack(session);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
