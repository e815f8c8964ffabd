// The timelines' shared look.
#include "panel/TimelineLook.h"

#include "contract/DemoFacts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TRgb kUnknownPart{118, 118, 126};

// One colour per part key, in registration order (m8x8, Back1, Front, Back2, Speaker, weffo, Vosk1,
// KretsBak, KretsFram, white, Quill1, Quill2); none is close to the error red or the warning amber.
constexpr TRgb kPartPalette[kPartKeyCount] = {
    {86, 180, 233},  {0, 170, 120},  {236, 222, 70},  {40, 110, 200},  {226, 132, 60}, {214, 120, 172},
    {156, 112, 226}, {120, 160, 60}, {176, 216, 128}, {236, 236, 236}, {50, 196, 196}, {150, 232, 232},
};

} // namespace

TRgb TimelineLook::PartColour(const std::string& name) {
    // A name that is no part key gives a negative index, which must not reach the palette.
    const int key = PartKeyIndex(name);
    return key >= 0 ? kPartPalette[key] : kUnknownPart;
}

TRgb TimelineLook::Darker(TRgb colour) {
    // Keeps 45 percent of each channel. The product is worked out as an int before dividing, so it
    // cannot overflow a byte: 200 * 9 / 20 is 90.
    return {uint8_t(colour.R * 9 / 20), uint8_t(colour.G * 9 / 20), uint8_t(colour.B * 9 / 20)};
}

TRgb TimelineLook::SeverityColour(int severity) {
    return severity > 0 ? kErrorRed : kWarningAmber;
}

int TimelineLook::PartSeverity(const std::vector<TSyncFinding>& findings, int part) {
    // -1 means no finding, 0 only warnings, 1 at least one error. SeverityColour would paint -1
    // amber, so test for it first.
    int severity = -1;
    for (const TSyncFinding& finding : findings) {
        if (finding.Part == part) severity = std::max(severity, finding.Error ? 1 : 0);
    }
    return severity;
}

int TimelineLook::ChannelSeverity(const std::vector<TSyncFinding>& findings, int channel) {
    int severity = -1;
    for (const TSyncFinding& finding : findings) {
        if (finding.Channel == channel) severity = std::max(severity, finding.Error ? 1 : 0);
    }
    return severity;
}

// The smallest step whose ticks stay minSpacing apart, in centiseconds like the span. A span of
// 6000 over a width of 600 with spacing 50 gives 500: 12 ticks need exactly 600. If none fits, the
// longest step, 180000, is returned.
double TimelineLook::TickStep(double span, double width, double minSpacing) {
    const double seconds[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};
    double step = 0.0;
    for (double s : seconds) {
        step = s * 100.0;
        if (span / step * minSpacing <= width) break;
    }
    return step;
}

std::vector<float> MusicLoudness(const int16_t* samples, uint64_t frames) {
    constexpr uint64_t kFramesPerCentisecond = 441;
    std::vector<float> loudness;
    loudness.reserve(size_t(frames / kFramesPerCentisecond) + 1);
    for (uint64_t start = 0; start < frames; start += kFramesPerCentisecond) {
        const uint64_t end = std::min(frames, start + kFramesPerCentisecond);
        double sum = 0.0;
        // Samples are interleaved stereo, so frame i starts at index 2 * i and both channels go
        // into one sum.
        for (uint64_t i = start * 2; i < end * 2; ++i)
            sum += double(samples[i]) * double(samples[i]);
        // Root mean square, scaled so that full volume is about 1. The last window may be shorter
        // and is divided by its own sample count, so it does not read as quieter.
        loudness.push_back(static_cast<float>(std::sqrt(sum / double((end - start) * 2)) / 32768.0));
    }
    return loudness;
}
