// The timeline picture of a sync script: one coloured row per part window on a time axis in seconds, the
// channels' dots with their values, the music's loudness, and the lint's findings marked in red.
#pragma once

#include "panel/TimelineLook.h"
#include "sync/SyncLint.h"
#include "tools/vellum_sync/RgbImage.h"

#include <cstdint>
#include <string>
#include <vector>

class TSyncDemo;

class TTimeline {
public:
    // `loudness`: the music's level, 0..1, for each centisecond from time 0; empty when there is no music
    // to show. `title` heads the picture (the script's file name).
    // The timeline reads `demo` when it draws; it must outlive the timeline.
    TTimeline(const TSyncDemo& demo, std::vector<TSyncFinding> findings, std::vector<float> loudness,
              std::string title);

    TRgbImage Draw() const;

    // Where things are, for readers of the picture.
    int GetWidth() const { return kWidth; }
    int GetHeight() const { return Height; }
    // The x of a time in centiseconds, clamped to the plot.
    int TimeToX(double time) const;
    int GetPartRowTop(int part) const { return PartsTop + part * kRowHeight; }
    int GetChannelRowTop(int channel) const { return ChannelsTop + channel * kRowHeight; }
    // -1 without music.
    int GetMusicTop() const { return MusicTop; }
    // Times beyond kTimeLimit either way, which the axis shows at its ends; the title says so.
    size_t GetClampedTimes() const { return ClampedTimes; }

    // A fixed colour per registered part key; grey for names the demo does not know.
    static TRgb PartColour(const std::string& name);

    static constexpr int kWidth = 1800;
    static constexpr int kRowHeight = 24;
    static constexpr int kPlotLeft = 150, kPlotRight = kWidth - 24;
    static constexpr int kMusicHeight = 100;
    // An hour either way: enough for any show, and keeps absurd times from squeezing the real ones to a dot.
    static constexpr double kTimeLimit = 360000.0;
    static constexpr TRgb kBackground{22, 24, 30};
    // Errors, and the lesser warnings; nothing else in the picture has these colours.
    static constexpr TRgb kErrorRed = TimelineLook::kErrorRed;
    static constexpr TRgb kWarningAmber = TimelineLook::kWarningAmber;

private:
    void DrawAxis(TRgbImage& image) const;
    void DrawParts(TRgbImage& image) const;
    void DrawChannels(TRgbImage& image) const;
    void DrawMusic(TRgbImage& image) const;
    void DrawFindings(TRgbImage& image) const;
    // The worst finding about a part or a channel (-1: none, 0: warning, 1: error).
    int PartSeverity(int part) const;
    int ChannelSeverity(int channel) const;

    const TSyncDemo& Demo;
    std::vector<TSyncFinding> Findings;
    std::vector<float> Loudness;
    std::string Title;
    double AxisStart = 0, AxisEnd = 0, TickStep = 0; // centiseconds
    size_t ClampedTimes = 0;
    int PartsTop = 0, ChannelsTop = 0, MusicTop = -1, FindingsTop = 0, Height = 0;
};
