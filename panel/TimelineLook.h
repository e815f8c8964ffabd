// What the timeline picture (vellum_sync timeline) and the edit mode's timeline panel share: the parts'
// colours, the findings' colours and which rows they mark, the music's loudness and the time axis' ticks.
#pragma once

#include "sync/SyncLint.h"

#include <cstdint>
#include <string>
#include <vector>

struct TRgb {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TRgb& other) const { return R == other.R && G == other.G && B == other.B; }
    bool operator!=(const TRgb& other) const { return !(*this == other); }
};

namespace TimelineLook {

// Errors, and the lesser warnings; nothing else on a timeline has these colours.
constexpr TRgb kErrorRed{235, 36, 36};
constexpr TRgb kWarningAmber{245, 175, 30};
constexpr TRgb kMusic{104, 146, 204};

// A fixed colour per registered part key; grey for names the demo does not know.
TRgb PartColour(const std::string& name);
TRgb Darker(TRgb colour);
// kErrorRed for 1, kWarningAmber for 0 (see PartSeverity).
TRgb SeverityColour(int severity);

// The worst finding about a part or a channel (-1: none, 0: warning, 1: error).
int PartSeverity(const std::vector<TSyncFinding>& findings, int part);
int ChannelSeverity(const std::vector<TSyncFinding>& findings, int channel);

// The axis' tick step in centiseconds (1 s, 2 s, 5 s, ... 30 min): the finest whose labels, `minSpacing`
// pixels apart, fit `span` centiseconds into `width` pixels.
double TickStep(double span, double width, double minSpacing);

} // namespace TimelineLook

// The loudness a timeline shows: the RMS level of each centisecond of interleaved stereo 16-bit samples at
// 44100 Hz, 0..1 of full scale.
std::vector<float> MusicLoudness(const int16_t* samples, uint64_t frames);
