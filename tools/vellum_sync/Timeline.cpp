// The timeline picture: layout from the script's times, then the axis, the part rows, the channel rows, the
// music and the list of findings, each drawn by a function of its own.
#include "tools/vellum_sync/Timeline.h"

#include "contract/DemoFacts.h"
#include "sync/SyncModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

//------------------------------------------------------------------------------------------------------------
// [SECTION] Look
//------------------------------------------------------------------------------------------------------------

constexpr int kScale = 2; // font pixels per picture pixel: readable when the picture is scaled to a page
// The height of capitals, 14 picture pixels; descenders hang below it and don't count when text is
// centred in a row.
constexpr int kTextHeight = 7 * kScale;
constexpr int kLabelLeft = 16;
constexpr int kTitleTop = 12, kTickLabelTop = 40, kAxisY = 62, kSectionGap = 20, kLineHeight = 22;
// Beyond these, rows are left out (and counted in the title) so a runaway script still gives a picture.
constexpr size_t kMaxPartRows = 120, kMaxChannelRows = 40, kMaxListedFindings = 20;
// Tick labels need about this much room.
constexpr int kMinTickSpacing = 60;

constexpr TRgb kText{228, 230, 236};
constexpr TRgb kDimText{150, 155, 168};
constexpr TRgb kGrid{44, 48, 60};
constexpr TRgb kStripe{29, 32, 40};
constexpr TRgb kDotTick{200, 206, 218};
using TimelineLook::Darker;
using TimelineLook::SeverityColour;

std::string Count(size_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// `format` must take exactly one double; a result longer than 63 characters is cut.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// [SECTION] Layout
//------------------------------------------------------------------------------------------------------------

TTimeline::TTimeline(const TSyncDemo& demo, std::vector<TSyncFinding> findings, std::vector<float> loudness,
                     std::string title)
    : Demo(demo), Findings(std::move(findings)), Loudness(std::move(loudness)), Title(std::move(title)) {
    // Times only widen this range, so 0 and 1000 are on the axis for every script.
    double low = 0.0, high = 1000.0; // at least ten seconds
    // Widens the range by one time. NaN is ignored; an infinite time is counted as clamped but
    // doesn't stretch the axis, while 400000 is counted and stretches it to 360000.
    auto take = [&](double time) {
        if (std::isnan(time)) return;
        if (std::abs(time) > kTimeLimit) ++ClampedTimes;
        if (!std::isfinite(time)) return;
        time = std::clamp(time, -kTimeLimit, kTimeLimit);
        low = std::min(low, time);
        high = std::max(high, time);
    };
    for (const TPart& part : Demo.Parts) {
        take(part.Start);
        take(part.Stop);
    }
    for (const TSyncChannel& channel : Demo.Channels) {
        for (const TSyncDot& dot : channel.Dots)
            take(dot.Time);
    }
    // One level per centisecond, so the number of levels is also the time at which the music ends.
    take(static_cast<double>(Loudness.size()));

    const double plotWidth = kPlotRight - kPlotLeft;
    TickStep = TimelineLook::TickStep(high - low, plotWidth, kMinTickSpacing);
    // Both ends are rounded outwards to whole ticks: with a step of 500, times from -120 to 1730
    // give an axis from -500 to 2000. The end is kept at least one step after the start, since
    // TimeToX divides by their difference.
    AxisStart = std::floor(low / TickStep) * TickStep;
    AxisEnd = std::max(std::ceil(high / TickStep) * TickStep, AxisStart + TickStep);

    // The drawing functions apply the same row limits, so what they paint stays within the space
    // reserved here.
    const int partRows = static_cast<int>(std::min(Demo.Parts.size(), kMaxPartRows));
    const int channelRows = static_cast<int>(std::min(Demo.Channels.size(), kMaxChannelRows));
    PartsTop = kAxisY + 10;
    ChannelsTop = PartsTop + partRows * kRowHeight + kSectionGap;
    int bottom = ChannelsTop + channelRows * kRowHeight;
    // Without music the section takes no room and MusicTop keeps its -1.
    if (!Loudness.empty()) {
        MusicTop = bottom + kSectionGap;
        bottom = MusicTop + kMusicHeight;
    }
    FindingsTop = bottom + kSectionGap + 4;
    // One line for the "no findings" text, else one per listed finding plus one for the "more"
    // line: 20 findings take 20 lines, 25 take 21.
    const size_t lines = Findings.empty() ? 1 : std::min(Findings.size(), kMaxListedFindings + 1);
    Height = FindingsTop + static_cast<int>(lines) * kLineHeight + 8;
}

int TTimeline::TimeToX(double time) const {
    // NaN would pass through the clamp below and has no integer value, so it goes to the left
    // edge. Infinities need no such case: the clamp puts them at the plot's ends.
    if (std::isnan(time)) return kPlotLeft;
    // On an axis from 0 to 1000, time 500 gives 150 + 0.5 * 1626 = 963.
    const double x = kPlotLeft + (time - AxisStart) / (AxisEnd - AxisStart) * (kPlotRight - kPlotLeft);
    return static_cast<int>(std::lround(std::clamp(x, double(kPlotLeft), double(kPlotRight))));
}

TRgb TTimeline::PartColour(const std::string& name) {
    return TimelineLook::PartColour(name);
}

int TTimeline::PartSeverity(int part) const {
    return TimelineLook::PartSeverity(Findings, part);
}

int TTimeline::ChannelSeverity(int channel) const {
    return TimelineLook::ChannelSeverity(Findings, channel);
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] Drawing
//------------------------------------------------------------------------------------------------------------

TRgbImage TTimeline::Draw() const {
    TRgbImage image(kWidth, Height, kBackground);
    // Comes first because its grid lines run down through the rows, and the bars, dots and music
    // must cover them.
    DrawAxis(image);
    DrawParts(image);
    DrawChannels(image);
    DrawMusic(image);
    DrawFindings(image);
    return image;
}

void TTimeline::DrawAxis(TRgbImage& image) const {
    const size_t errors = static_cast<size_t>(
        std::count_if(Findings.begin(), Findings.end(), [](const TSyncFinding& f) { return f.Error; }));
    std::string summary = Title + ": " + Count(Demo.Parts.size(), "part window") + ", " +
                          Count(Demo.Channels.size(), "channel") + "; lint: " + Count(errors, "error") +
                          ", " + Count(Findings.size() - errors, "warning");
    if (Demo.Parts.size() > kMaxPartRows || Demo.Channels.size() > kMaxChannelRows) {
        summary += " (first " + std::to_string(kMaxPartRows) + " parts and " +
                   std::to_string(kMaxChannelRows) + " channels shown)";
    }
    if (ClampedTimes > 0)
        summary += "; " + Count(ClampedTimes, "time") + " beyond an hour, shown at the axis' ends";
    image.DrawText(kLabelLeft, kTitleTop, summary, kText, kScale, kWidth - 2 * kLabelLeft);

    // Four pixels below the last row or the music, as FindingsTop lies that much more than a
    // section gap under them.
    const int gridBottom = FindingsTop - kSectionGap;
    // One pixel wider than the difference, because TimeToX can return kPlotRight itself.
    image.FillRect(kPlotLeft, kAxisY, kPlotRight - kPlotLeft + 1, 2, kDimText);
    // The half step of slack keeps the last tick when repeated addition lands slightly past
    // AxisEnd.
    for (double t = AxisStart; t <= AxisEnd + TickStep / 2; t += TickStep) {
        const int x = TimeToX(t);
        image.FillRect(x, kAxisY + 2, 1, gridBottom - kAxisY - 2, kGrid);
        image.FillRect(x - 1, kAxisY - 6, 2, 8, kDimText);
        const std::string label = Format("%.0fs", t / 100.0);
        image.DrawText(x - TRgbImage::TextWidth(label, kScale) / 2, kTickLabelTop, label, kText, kScale);
    }
    image.DrawText(kLabelLeft, kTickLabelTop, "time", kDimText, kScale);
}

void TTimeline::DrawParts(TRgbImage& image) const {
    const int rows = static_cast<int>(std::min(Demo.Parts.size(), kMaxPartRows));
    for (int p = 0; p < rows; ++p) {
        const TPart& part = Demo.Parts[size_t(p)];
        const int top = GetPartRowTop(p);
        // Stripes cover the label column only, leaving the plot's background to the grid and bars.
        if (p % 2) image.FillRect(0, top, kPlotLeft - 4, kRowHeight, kStripe);
        const int severity = PartSeverity(p);
        const TRgb label = severity >= 0 ? SeverityColour(severity) : kText;
        if (severity >= 0) image.FillRect(2, top + 2, 8, kRowHeight - 4, label);
        image.DrawText(kLabelLeft, top + (kRowHeight - kTextHeight) / 2,
                       part.Name.empty() ? "(no name)" : part.Name, label, kScale,
                       kPlotLeft - kLabelLeft - 8);

        const TRgb colour = PartColour(part.Name);
        // TimeToX gives an edge position even for NaN or infinite times, so this flag is what
        // keeps such windows from getting a bar.
        const bool finite = std::isfinite(part.Start) && std::isfinite(part.Stop);
        const int left = TimeToX(part.Start), right = TimeToX(part.Stop);
        const int barTop = top + 3, barHeight = kRowHeight - 6;
        if (finite && part.Start < part.Stop) {
            // At least one pixel wide, so a window shorter than a pixel still shows.
            image.FillRect(left, barTop, std::max(right - left, 1), barHeight, colour);
            // Where the part is sent signals: the dots of its channels inside its window.
            for (int32_t number : part.GetChannelNumbers()) {
                // Channel numbers in parts count from 1, so number 1 is Channels[0]; numbers that
                // name no channel are skipped.
                if (number < 1 || size_t(number) > Demo.Channels.size()) continue;
                for (const TSyncDot& dot : Demo.Channels[size_t(number) - 1].Dots) {
                    // Strictly inside: a dot exactly at the window's start or stop gets no mark.
                    if (dot.Time > part.Start && dot.Time < part.Stop) {
                        image.FillRect(TimeToX(dot.Time), barTop, 2, barHeight, Darker(colour));
                    }
                }
            }
        }
        if (severity >= 0) {
            // The frame lies just outside the bar: for a bar from 300 to 310 the sides cover
            // 298..299 and 310..311, leaving its colour and signal marks visible.
            if (finite && part.Start < part.Stop && right - left >= 6) {
                image.FrameRect(left - 2, top + 1, right - left + 4, kRowHeight - 2, 2, label);
            } else {
                // Reversed, empty and non-finite windows also end up here, with a mark where
                // TimeToX puts their start.
                image.FillRect(left - 1, top, 4, kRowHeight, label); // a window too short to frame
            }
        }
    }
}

void TTimeline::DrawChannels(TRgbImage& image) const {
    const int rows = static_cast<int>(std::min(Demo.Channels.size(), kMaxChannelRows));
    for (int c = 0; c < rows; ++c) {
        const std::vector<TSyncDot>& dots = Demo.Channels[size_t(c)].Dots;
        const int top = GetChannelRowTop(c);
        if (c % 2) image.FillRect(0, top, kPlotLeft - 4, kRowHeight, kStripe);
        const int severity = ChannelSeverity(c);
        const TRgb label = severity >= 0 ? SeverityColour(severity) : kText;
        if (severity >= 0) image.FillRect(2, top + 2, 8, kRowHeight - 4, label);
        // Numbered from 1, to match the channel numbers that parts use.
        image.DrawText(kLabelLeft, top + (kRowHeight - kTextHeight) / 2, "ch " + std::to_string(c + 1), label,
                       kScale);
        image.FillRect(kPlotLeft, top + kRowHeight / 2, kPlotRight - kPlotLeft, 1, kGrid);

        // In time order, so a value is written only where it fits before the next dot.
        std::vector<size_t> order(dots.size());
        // Indices are sorted instead of the dots, which stay in the model's order; dots with equal
        // times keep that order too.
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return dots[a].Time < dots[b].Time; });
        // Where the last written value ended; a value that would begin before it is left out,
        // though its dot still gets a tick.
        int labelEnd = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            const TSyncDot& dot = dots[order[k]];
            if (!std::isfinite(dot.Time)) continue;
            const int x = TimeToX(dot.Time);
            image.FillRect(x, top + 3, 2, kRowHeight - 6, kDotTick);
            if (!dot.HasValues() || x + 5 < labelEnd) continue;
            // Looks for the first later dot more than two pixels to the right. Closer ones share
            // this tick's place and would otherwise block every value in a cluster. With none
            // found, the limit is just past the plot's right edge.
            int next = kPlotRight + 1;
            for (size_t n = k + 1; n < order.size() && next > kPlotRight; ++n) {
                const int nx = TimeToX(dots[order[n]].Time);
                if (nx > x + 2) next = nx;
            }
            const std::string value = Format("%.6g", dot.FirstValue());
            // For "0.5", 34 pixels wide, at x = 300 the next dot must be at 343 or later.
            if (x + 5 + TRgbImage::TextWidth(value, kScale) + 4 <= next) {
                labelEnd =
                    image.DrawText(x + 5, top + (kRowHeight - kTextHeight) / 2, value, kDimText, kScale);
            }
        }
        // Marks go on after all the ticks, so no later tick covers them. finding.Dot indexes the
        // dots in the model's order, not the sorted one; findings without a dot are skipped here.
        for (const TSyncFinding& finding : Findings) {
            if (finding.Channel != c || finding.Dot < 0 || size_t(finding.Dot) >= dots.size()) continue;
            const int x = TimeToX(dots[size_t(finding.Dot)].Time);
            image.FillRect(x - 1, top, 4, kRowHeight, SeverityColour(finding.Error ? 1 : 0));
        }
    }
}

void TTimeline::DrawMusic(TRgbImage& image) const {
    if (Loudness.empty()) return;
    image.DrawText(kLabelLeft, MusicTop + (kMusicHeight - kTextHeight) / 2, "music", kText, kScale);
    // Scaled so the loudest moment fills the row: the shape matters here, not the level.
    const float peak = *std::max_element(Loudness.begin(), Loudness.end());
    // The reach is 48 pixels each way, which leaves a small margin at the row's top and bottom.
    const int middle = MusicTop + kMusicHeight / 2, reach = kMusicHeight / 2 - 2;
    // Centiseconds covered by one pixel column; it may be below or above 1.
    const double perPixel = (AxisEnd - AxisStart) / (kPlotRight - kPlotLeft);
    for (int x = kPlotLeft; x < kPlotRight; ++x) {
        const double from = AxisStart + (x - kPlotLeft) * perPixel;
        const long first = std::max(0L, static_cast<long>(std::floor(from)));
        // Rounding the column's span outwards gives it a sample even when it is narrower than one:
        // from 10.2 with 0.6 per pixel it reads sample 10. At 3 per pixel it reads 10 to 13, so
        // neighbours may share a sample.
        const long last =
            std::min(static_cast<long>(Loudness.size()), static_cast<long>(std::ceil(from + perPixel)));
        // Columns before time 0 or after the music's end have no samples, and the maximum below
        // needs at least one.
        if (first >= last) continue;
        // The loudest sample stands for the column, so a short peak isn't averaged away.
        const float level = *std::max_element(Loudness.begin() + first, Loudness.begin() + last);
        // Half the peak gives 24, a bar 49 pixels high. Silence gives 0 and leaves a one-pixel
        // line, and the test avoids dividing by a zero peak.
        const int half = peak > 0 ? static_cast<int>(std::lround(level / peak * reach)) : 0;
        image.FillRect(x, middle - half, 1, 2 * half + 1, TimelineLook::kMusic);
    }
}

void TTimeline::DrawFindings(TRgbImage& image) const {
    if (Findings.empty()) {
        image.DrawText(kLabelLeft, FindingsTop, "lint: no findings", kDimText, kScale);
        return;
    }
    // Kept outside the loop, so the "more" line lands directly under the last finding listed.
    int y = FindingsTop;
    for (size_t i = 0; i < Findings.size() && i < kMaxListedFindings; ++i, y += kLineHeight) {
        const TSyncFinding& finding = Findings[i];
        const std::string text = "line " + std::to_string(finding.Line) + ": " +
                                 (finding.Error ? "error: " : "warning: ") + finding.Text;
        image.DrawText(kLabelLeft, y, text, SeverityColour(finding.Error ? 1 : 0), kScale,
                       kWidth - 2 * kLabelLeft);
    }
    // Uses the extra line that the layout reserves when the findings exceed the limit: with 25 it
    // says 5 more.
    if (Findings.size() > kMaxListedFindings) {
        image.DrawText(kLabelLeft, y,
                       "... and " + std::to_string(Findings.size() - kMaxListedFindings) +
                           " more (vellum_sync lint lists them all)",
                       kDimText, kScale);
    }
}
