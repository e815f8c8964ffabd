// The score of "Paper Kite": tempo, sections, drum hits, chords and melodies. The music generator renders
// from it, and the choreography's tests check the sync script's times against the same grid.
#pragma once

#include <cstdint>

namespace Score {

// [SECTION] Time grid. 125 BPM: a beat is exactly 48 hundredths of a second, a sixteenth 12.
constexpr int kSampleRate = 44100;
constexpr int kBeatCs = 48;
constexpr int kStepCs = 12; // one sixteenth note
constexpr int kStepsPerBar = 16;
constexpr int kBarCs = kStepCs * kStepsPerBar;               // 192
constexpr int kSamplesPerStep = kSampleRate * kStepCs / 100; // 5292, exact
constexpr int kBars = 64;
constexpr int kSteps = kBars * kStepsPerBar;
// The file runs past the demo's end marks; the music is silent well before the sound is cut at 121.9 s.
constexpr double kRenderSeconds = 125.0;
constexpr int kFadeStartBar = 59;
constexpr double kFadeEndSeconds = 120.5;
constexpr double kSilencedAtSeconds = 121.91;

constexpr int StepCs(int step) {
    return step * kStepCs;
}
constexpr int BarCs(int bar) {
    return bar * kBarCs;
}

// [SECTION] Sections, in bars.
enum class TSection { Intro, Build, Drop1, Breakdown, Drop2, Outro };

struct TSectionSpan {
    TSection Section;
    int FirstBar; // inclusive
    int EndBar;   // exclusive
    const char* Name;
};

constexpr TSectionSpan kSections[] = {
    {TSection::Intro, 0, 8, "intro"},         {TSection::Build, 8, 16, "build"},
    {TSection::Drop1, 16, 32, "drop"},        {TSection::Breakdown, 32, 40, "breakdown"},
    {TSection::Drop2, 40, 56, "second drop"}, {TSection::Outro, 56, 64, "outro"},
};

constexpr TSection SectionOfBar(int bar) {
    for (const TSectionSpan& s : kSections)
        if (bar >= s.FirstBar && bar < s.EndBar) return s.Section;
    return TSection::Outro;
}

constexpr bool IsDrop(TSection s) {
    return s == TSection::Drop1 || s == TSection::Drop2;
}

// [SECTION] Drums, by global sixteenth step.
constexpr bool KickAt(int step) {
    if (step < 0 || step >= kSteps) return false;
    const int bar = step / kStepsPerBar, pos = step % kStepsPerBar;
    const TSection s = SectionOfBar(bar);
    if (s == TSection::Intro) return bar >= 4 && pos == 0; // a heartbeat on each downbeat
    if (s == TSection::Breakdown) return false;
    if (s == TSection::Build && bar == 15 && pos >= 8) return false; // the gap before the drop
    if (s == TSection::Outro && bar >= 60) return false;
    return pos % 4 == 0;
}

constexpr bool ClapAt(int step) {
    if (step < 0 || step >= kSteps) return false;
    const int bar = step / kStepsPerBar, pos = step % kStepsPerBar;
    const TSection s = SectionOfBar(bar);
    if (s == TSection::Intro || s == TSection::Breakdown) return false;
    if (s == TSection::Build && bar < 12) return false;
    if (s == TSection::Outro && bar >= 60) return false;
    if (s == TSection::Build && bar == 15 && pos >= 8) return false;
    return pos == 4 || pos == 12;
}

// The snare rolls that lead into both drops: sixteenths over the last two bars, growing louder.
constexpr bool RollAt(int step) {
    const int bar = step / kStepsPerBar;
    return (bar >= 14 && bar < 16) || (bar >= 38 && bar < 40);
}

// Crashes mark the start of each section after the intro, and the middle of each drop.
constexpr bool CrashAt(int step) {
    if (step % kStepsPerBar != 0) return false;
    const int bar = step / kStepsPerBar;
    return bar == 8 || bar == 16 || bar == 24 || bar == 32 || bar == 40 || bar == 48 || bar == 56;
}

// [SECTION] Harmony: one chord a bar, in D minor. Notes are MIDI numbers.
struct TChord {
    int Root;     // bass note
    int Notes[4]; // pad voicing
};

constexpr TChord kLoopChords[4] = {
    {38, {50, 57, 62, 65}}, // Dm
    {34, {46, 58, 62, 65}}, // Bb
    {41, {53, 57, 60, 65}}, // F
    {36, {48, 55, 60, 64}}, // C
};
constexpr TChord kBreakdownChords[4] = {
    {34, {46, 57, 62, 65}}, // Bbmaj7
    {36, {48, 55, 60, 64}}, // C
    {33, {45, 55, 60, 64}}, // Am7
    {38, {50, 57, 62, 65}}, // Dm
};

constexpr const TChord& ChordOfBar(int bar) {
    return SectionOfBar(bar) == TSection::Breakdown ? kBreakdownChords[bar % 4] : kLoopChords[bar % 4];
}

// [SECTION] The lead's melody: eight bars, steps relative to its first bar.
struct TNote {
    int Step;
    int Length; // sixteenths
    int Note;
};

constexpr TNote kMelody[] = {
    // D minor: the hook
    {0, 2, 69},
    {2, 2, 74},
    {4, 3, 77},
    {7, 1, 76},
    {8, 2, 74},
    {10, 2, 69},
    {12, 2, 72},
    {14, 2, 74},
    // Bb
    {16, 4, 77},
    {20, 2, 74},
    {22, 2, 70},
    {24, 4, 74},
    {28, 2, 72},
    {30, 2, 70},
    // F
    {32, 2, 69},
    {34, 2, 72},
    {36, 3, 77},
    {39, 1, 79},
    {40, 4, 81},
    {44, 2, 79},
    {46, 2, 77},
    // C
    {48, 6, 76},
    {54, 2, 74},
    {56, 2, 72},
    {58, 2, 76},
    {60, 4, 79},
    // D minor: the answer
    {64, 3, 81},
    {67, 3, 77},
    {70, 2, 74},
    {72, 2, 77},
    {74, 2, 76},
    {76, 2, 74},
    {78, 2, 76},
    // Bb
    {80, 3, 77},
    {83, 3, 74},
    {86, 2, 70},
    {88, 2, 74},
    {90, 2, 77},
    {92, 2, 81},
    {94, 2, 82},
    // F
    {96, 4, 81},
    {100, 2, 79},
    {102, 2, 77},
    {104, 4, 72},
    {108, 2, 77},
    {110, 2, 79},
    // C, resolving home
    {112, 4, 76},
    {116, 2, 79},
    {118, 2, 76},
    {120, 8, 74},
};

} // namespace Score
