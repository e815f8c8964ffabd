// Composes and renders "Paper Kite" from the score (drums, bass, pads, arpeggio, lead), masters it and
// encodes it as a constant-bit-rate MP3 with the encoder's info frame at its start.
// Usage: vellum_gen_music <out.mp3> [out.wav]  (the optional WAV is the mastered mix, for listening tests)
#include "tools/gen/Mastering.h"
#include "tools/gen/Score.h"
#include "tools/gen/Synth.h"
#include "tools/gen/TgaWriter.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A double, so that dividing a sample index by it gives seconds with their fraction.
constexpr double kRate = Score::kSampleRate;
constexpr double kTargetLufs = -14.0;
constexpr double kCeilingDb = -1.8; // leaves room for the encoder's own overshoot below -1 dBTP

size_t StepSample(int step) {
    // The step is widened before multiplying, so the product is formed in size_t and not in int.
    return static_cast<size_t>(step) * Score::kSamplesPerStep;
}
Score::TSection SectionOfStep(int step) {
    return Score::SectionOfBar(step / Score::kStepsPerBar);
}

// [SECTION] Drums

void Kick(TTrack& t, size_t at, float vel, TRandom& rnd) {
    const size_t len = static_cast<size_t>(kRate * 0.45);
    double phase = 0.0;
    for (size_t i = 0; i < len; ++i) {
        const double s = i / kRate;
        // The pitch starts at 211 Hz and falls towards 46; the 4 ms term gives the snap, the 32 ms
        // term the thump.
        const double hz = 46.0 + 125.0 * std::exp(-s / 0.032) + 40.0 * std::exp(-s / 0.004);
        // The pitch changes from sample to sample, so the phase is summed up; multiplying the
        // current pitch by the time would bend the sweep.
        phase += hz / kRate;
        const double amp = std::min(1.0, s / 0.001) * std::exp(-s / 0.26);
        // The short noise click is added outside the 1 ms fade-in, so it is there from the first
        // sample.
        double v = std::sin(2.0 * M_PI * phase) * amp + rnd.Bipolar() * 0.25 * std::exp(-s / 0.0015);
        // Soft saturation, divided by tanh(1.6) so that an input of 1 still comes out as 1.
        v = std::tanh(1.6 * v) / std::tanh(1.6);
        t.Add(at + i, static_cast<float>(v * vel), static_cast<float>(v * vel));
    }
}

void Clap(TTrack& t, size_t at, float vel, TRandom& rnd) {
    const size_t len = static_cast<size_t>(kRate * 0.35);
    // Each side has its own noise and a slightly different centre frequency, which spreads the
    // clap across the stereo field.
    TSvf bandL, bandR;
    bandL.SetCutoff(1400.0, 1.1, kRate);
    bandR.SetCutoff(1250.0, 1.1, kRate);
    for (size_t i = 0; i < len; ++i) {
        const double s = i / kRate;
        double env = 0.0;
        for (int burst = 0; burst < 3; ++burst) {
            const double d = s - burst * 0.009;
            // Three bursts 9 ms apart. Taking the maximum restarts the envelope at 1 without
            // piling up: at 9 ms the first burst is down to 0.17 when the second begins.
            if (d >= 0.0) env = std::max(env, std::exp(-d / 0.005));
        }
        // The tail takes over at 20 ms with 0.8, when the third burst has fallen to about 0.67.
        if (s > 0.02) env = std::max(env, 0.8 * std::exp(-(s - 0.02) / 0.085));
        bandL.Process(rnd.Bipolar());
        bandR.Process(rnd.Bipolar());
        t.Add(at + i, static_cast<float>(bandL.Band() * env * vel * 2.2),
              static_cast<float>(bandR.Band() * env * vel * 2.2));
    }
}

void Snare(TTrack& t, size_t at, float vel, TRandom& rnd) {
    const size_t len = static_cast<size_t>(kRate * 0.16);
    TSvf band;
    band.SetCutoff(2200.0, 0.8, kRate);
    for (size_t i = 0; i < len; ++i) {
        const double s = i / kRate;
        band.Process(rnd.Bipolar());
        // Filtered noise for the rattle plus a 190 Hz tone for the body, which dies twice as fast.
        const double v = band.Band() * 1.6 * std::exp(-s / 0.06) +
                         0.5 * std::sin(2.0 * M_PI * 190.0 * s) * std::exp(-s / 0.03);
        t.Add(at + i, static_cast<float>(v * vel * 0.9), static_cast<float>(v * vel * 1.1));
    }
}

void Hat(TTrack& t, size_t at, float vel, bool open, TRandom& rnd) {
    const double decay = open ? 0.15 : 0.022;
    // Six decay times bring the level down to about 0.0025, so the cut at the end is barely there.
    // An open hat lasts 0.9 s, a closed one 0.132 s.
    const size_t len = static_cast<size_t>(kRate * decay * 6.0);
    TSvf high;
    high.SetCutoff(7800.0, 0.9, kRate);
    for (size_t i = 0; i < len; ++i) {
        const double s = i / kRate;
        high.Process(rnd.Bipolar());
        const double v = high.High() * std::exp(-s / decay) * vel;
        t.Add(at + i, static_cast<float>(v * 0.8), static_cast<float>(v * 1.2));
    }
}

void Crash(TTrack& t, size_t at, float vel, TRandom& rnd) {
    const size_t len = static_cast<size_t>(kRate * 3.0);
    TSvf highL, highR;
    highL.SetCutoff(4200.0, 0.7, kRate);
    highR.SetCutoff(4600.0, 0.7, kRate);
    static const double kPartials[6] = {563.0, 845.0, 1187.0, 1556.0, 2213.0, 3187.0};
    // Staggered starting phases keep the six squares from switching together on the first samples.
    double phases[6] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5};
    for (size_t i = 0; i < len; ++i) {
        const double s = i / kRate;
        double metal = 0.0;
        for (int k = 0; k < 6; ++k) {
            phases[k] += kPartials[k] / kRate;
            if (phases[k] >= 1.0) phases[k] -= 1.0;
            // Plain squares at unrelated pitches give the metallic clang. The sum lies between -6
            // and 6, so it adds at most 0.48 to the noise below.
            metal += phases[k] < 0.5 ? 1.0 : -1.0;
        }
        highL.Process(static_cast<float>(rnd.Bipolar() + metal * 0.08));
        highR.Process(static_cast<float>(rnd.Bipolar() + metal * 0.08));
        const double env = std::exp(-s / 0.8) * std::min(1.0, s / 0.002) * vel;
        t.Add(at + i, static_cast<float>(highL.High() * env), static_cast<float>(highR.High() * env));
    }
}

// A low sweep under the first beat of each drop.
void Impact(TTrack& t, size_t at, float vel) {
    const size_t len = static_cast<size_t>(kRate * 1.6);
    double phase = 0.0;
    for (size_t i = 0; i < len; ++i) {
        const double s = i / kRate;
        // The pitch glides from 72 Hz down towards 32.
        phase += (32.0 + 40.0 * std::exp(-s / 0.25)) / kRate;
        const double v = std::sin(2.0 * M_PI * phase) * std::exp(-s / 0.5) * std::min(1.0, s / 0.004) * vel;
        t.Add(at + i, static_cast<float>(v), static_cast<float>(v));
    }
}

// Filtered noise rising over the bars before a drop.
void Riser(TTrack& t, size_t from, size_t to, float vel, TRandom& rnd) {
    TSvf bandL, bandR;
    for (size_t i = from; i < to; ++i) {
        const double x = static_cast<double>(i - from) / static_cast<double>(to - from);
        // Coefficients are renewed only every 32 samples to save the tangent. The first pass
        // always sets them, and it must, as a filter without a cutoff gives no band output.
        if ((i - from) % 32 == 0) {
            // The exponential sweep rises evenly to the ear: 300 Hz at the start, 1500 halfway,
            // 7500 at the end.
            bandL.SetCutoff(300.0 * std::pow(25.0, x), 2.5, kRate);
            bandR.SetCutoff(320.0 * std::pow(25.0, x), 2.5, kRate);
        }
        bandL.Process(rnd.Bipolar());
        bandR.Process(rnd.Bipolar());
        // The square keeps the rise low for long: halfway it is at a quarter of vel.
        const double env = x * x * vel;
        t.Add(i, static_cast<float>(bandL.Band() * env), static_cast<float>(bandR.Band() * env));
    }
}

// [SECTION] Tonal voices

void Bass(TTrack& t, size_t at, size_t len, int note, float vel, double bright) {
    const double hz = NoteHz(note), dt = hz / kRate;
    double phase = 0.0;
    TSvf low;
    // The note sounds 20 ms beyond len while it fades, so it may overlap the next one; Add sums
    // them.
    const size_t release = static_cast<size_t>(kRate * 0.02);
    for (size_t i = 0; i < len + release; ++i) {
        const double s = i / kRate;
        // Each note starts bright and closes within a fraction of a second. With bright 1 the
        // cutoff falls from 1640 Hz towards 140.
        if (i % 16 == 0) low.SetCutoff(140.0 + bright * 1500.0 * std::exp(-s / 0.07), 1.4, kRate);
        const double saw = SawBlep(phase, dt);
        // The sine shares the saw's phase and bypasses the filter, so the fundamental stays firm
        // when the cutoff is low.
        const double sub = std::sin(2.0 * M_PI * phase);
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        low.Process(static_cast<float>(saw * 0.7));
        double env = std::min(1.0, s / 0.003);
        // A straight fade: gain 1 at i == len, reaching 1 / release on the last sample.
        if (i >= len) env *= 1.0 - static_cast<double>(i - len) / release;
        const double v = (low.Low() + sub * 0.75) * env * vel;
        t.Add(at + i, static_cast<float>(v), static_cast<float>(v));
    }
}

void Pad(TTrack& t, size_t at, size_t len, int note, float vel, double cutoff, uint32_t seed) {
    // Offsets in hundredths of a semitone, divided by 100 before NoteHz. Fifteen of them lift 440
    // Hz to about 443.8, and the slow beating thickens the sound.
    static const double kDetuneCents[5] = {0.0, 7.0, -7.0, 15.0, -15.0};
    // 0 is left and 1 is right. The values average 0.5, so the chord stays centred though its
    // voices are spread.
    static const double kPan[5] = {0.5, 0.15, 0.85, 0.3, 0.7};
    TRandom rnd(seed);
    double phase[5], dt[5];
    for (int k = 0; k < 5; ++k) {
        // The upper 24 bits over 2^24 give a starting phase in [0, 1), the range the oscillators
        // need. The same seed gives the same phases.
        phase[k] = (rnd.Next() >> 8) / 16777216.0;
        dt[k] = NoteHz(note + kDetuneCents[k] / 100.0) / kRate;
    }
    TSvf lowL, lowR;
    lowL.SetCutoff(cutoff, 0.8, kRate);
    lowR.SetCutoff(cutoff, 0.8, kRate);
    // The tail runs 0.7 s past len and has dropped to about 2% by then. As ArrangeTones starts a
    // new pad each bar, the old chord fades under the new one's 0.35 s attack.
    const size_t release = static_cast<size_t>(kRate * 0.7);
    const double attack = 0.35;
    for (size_t i = 0; i < len + release; ++i) {
        const double s = i / kRate;
        double l = 0.0, r = 0.0;
        for (int k = 0; k < 5; ++k) {
            const double v = SawBlep(phase[k], dt[k]);
            phase[k] += dt[k];
            if (phase[k] >= 1.0) phase[k] -= 1.0;
            l += v * (1.0 - kPan[k]);
            r += v * kPan[k];
        }
        lowL.Process(static_cast<float>(l));
        lowR.Process(static_cast<float>(r));
        double env = std::min(1.0, s / attack);
        if (i >= len) env *= std::exp(-static_cast<double>(i - len) / (kRate * 0.18));
        t.Add(at + i, static_cast<float>(lowL.Low() * env * vel), static_cast<float>(lowR.Low() * env * vel));
    }
}

void Lead(TTrack& t, size_t at, size_t len, int note, float vel) {
    // Different starting phases, so the three oscillators' edges don't coincide at the start of
    // the note.
    double p1 = 0.0, p2 = 0.37, p3 = 0.71;
    TSvf low;
    const size_t release = static_cast<size_t>(kRate * 0.08);
    for (size_t i = 0; i < len + release; ++i) {
        const double s = i / kRate;
        const double vibrato =
            s > 0.18 ? 0.12 * std::sin(2.0 * M_PI * 5.5 * (s - 0.18)) * std::min(1.0, (s - 0.18) / 0.2) : 0.0;
        const double base = note + vibrato;
        // Two saws 6 cents either side of the note, and a square an octave below. The steps are
        // worked out per sample because the vibrato moves the pitch.
        const double d1 = NoteHz(base + 0.06) / kRate, d2 = NoteHz(base - 0.06) / kRate,
                     d3 = NoteHz(base - 12.0) / kRate;
        if (i % 16 == 0) low.SetCutoff(1100.0 + 4200.0 * std::exp(-s / 0.16), 1.2, kRate);
        const double osc = SawBlep(p1, d1) + SawBlep(p2, d2) + 0.45 * SquareBlep(p3, d3);
        p1 += d1;
        p2 += d2;
        p3 += d3;
        if (p1 >= 1.0) p1 -= 1.0;
        if (p2 >= 1.0) p2 -= 1.0;
        if (p3 >= 1.0) p3 -= 1.0;
        low.Process(static_cast<float>(osc * 0.4));
        // After the 4 ms attack the level sinks from nearly 1 to a held 0.72, which stresses the
        // start of the note.
        double env = std::min(1.0, s / 0.004) * (0.72 + 0.28 * std::exp(-s / 0.12));
        if (i >= len) env *= 1.0 - static_cast<double>(i - len) / release;
        const double v = low.Low() * env * vel;
        t.Add(at + i, static_cast<float>(v), static_cast<float>(v));
    }
}

void Pluck(TTrack& t, size_t at, int note, float vel, double pan) {
    const double dt = NoteHz(note) / kRate;
    double phase = 0.0;
    TSvf low;
    const size_t len = static_cast<size_t>(kRate * 0.5);
    for (size_t i = 0; i < len; ++i) {
        const double s = i / kRate;
        // The filter closes from 5600 Hz towards 600 much faster than the level falls, which gives
        // the plucked character.
        if (i % 16 == 0) low.SetCutoff(600.0 + 5000.0 * std::exp(-s / 0.04), 1.0, kRate);
        low.Process(static_cast<float>(0.6 * SquareBlep(phase, dt) + 0.4 * SawBlep(phase, dt)));
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        const double v = low.Low() * std::min(1.0, s / 0.002) * std::exp(-s / 0.16) * vel;
        // A linear pan: 0.35 sends 0.65 of the signal left and 0.35 right.
        t.Add(at + i, static_cast<float>(v * (1.0 - pan)), static_cast<float>(v * pan));
    }
}

// [SECTION] Arrangement

struct TMix {
    explicit TMix(size_t frames)
        : Drums(frames), Bass(frames), Pads(frames), Lead(frames), Arp(frames), Fx(frames),
          Duck(frames, 1.0f) {}
    // Kept apart until MixDown because the parts are ducked by different amounts and sent
    // differently to the echo and the reverberation.
    TTrack Drums, Bass, Pads, Lead, Arp, Fx;
    std::vector<float> Duck; // sidechain gain, dipping on every kick
};

void ArrangeDrums(TMix& mix) {
    // One generator with a fixed seed serves all the drum hits and both risers in call order. The
    // render repeats exactly, but adding, removing or lengthening a hit changes the noise of those
    // after it.
    TRandom rnd(0x5eed1u);
    using Score::TSection;
    for (int step = 0; step < Score::kSteps; ++step) {
        const size_t at = StepSample(step);
        const int bar = step / Score::kStepsPerBar, pos = step % Score::kStepsPerBar;
        const TSection sec = SectionOfStep(step);
        if (Score::KickAt(step)) {
            // The build holds back so the drop lands harder.
            float vel = 0.95f;
            if (sec == TSection::Intro) vel = 0.55f;
            if (sec == TSection::Build) vel = bar < 12 ? 0.7f : 0.8f;
            Kick(mix.Drums, at, vel, rnd);
            const size_t duckLen = static_cast<size_t>(kRate * 0.3);
            // A kick near the end may reach past the track, so the dip stops at the last sample.
            for (size_t i = 0; i < duckLen && at + i < mix.Duck.size(); ++i) {
                const double s = i / kRate;
                // The gain starts at about 0.75, bottoms out near 0.17 after 2 ms and is back to
                // 0.97 when the 0.3 s are over. The short slope at the front softens the step.
                const double g = 1.0 - 0.85 * std::exp(-s / 0.09) * std::min(1.0, s / 0.003 + 0.3);
                // Where two dips overlap the deeper one counts; they aren't multiplied together.
                mix.Duck[at + i] = std::min(mix.Duck[at + i], static_cast<float>(g));
            }
        }
        if (Score::ClapAt(step)) Clap(mix.Drums, at, sec == TSection::Build ? 0.38f : 0.5f, rnd);
        if (Score::RollAt(step)) {
            // Position within a pair of bars, so the roll swells across both: 0.08 at 0, 0.23 at
            // 16, 0.37 at 31.
            const int within = step % (2 * Score::kStepsPerBar);
            const bool fast = bar % 2 == 1 && pos >= 8;
            Snare(mix.Drums, at, 0.08f + 0.3f * within / 32.0f, rnd);
            // In the second half of the odd bar an extra hit falls midway between steps, doubling
            // the speed of the roll.
            if (fast) Snare(mix.Drums, at + Score::kSamplesPerStep / 2, 0.1f + 0.3f * within / 32.0f, rnd);
        }
        if (Score::CrashAt(step)) Crash(mix.Drums, at, 0.32f, rnd);
        // Hats: offbeat eighths from bar 2, sixteenths in the drops, open hats on the drops' offbeats.
        const bool quietEnd = sec == TSection::Outro && bar >= 62;
        // This skips the rest of the step, so anything that must also sound in these bars has to
        // come before it.
        if (sec == TSection::Breakdown || quietEnd || bar < 2) continue;
        const bool drive = Score::IsDrop(sec) || (sec == TSection::Build && bar >= 12) ||
                           (sec == TSection::Outro && bar < 60);
        // Positions 2, 6, 10 and so on are the offbeats: open in the drops, closed elsewhere. Odd
        // positions get a faint closed hat where the section drives.
        if (Score::IsDrop(sec) && pos % 4 == 2) {
            Hat(mix.Drums, at, 0.22f, true, rnd);
        } else if (pos % 4 == 2) {
            Hat(mix.Drums, at, sec == TSection::Intro ? 0.12f : (sec == TSection::Build ? 0.15f : 0.2f),
                false, rnd);
        } else if (drive && pos % 2 == 1) {
            Hat(mix.Drums, at, 0.1f, false, rnd);
        }
    }
    // Each riser fills the four bars before a drop and ends on the very sample where the impact
    // starts, bars 16 and 40. The bar length is written out as 16 here, so it has to agree with
    // the score's steps per bar.
    Riser(mix.Fx, StepSample(12 * 16), StepSample(16 * 16), 0.35f, rnd);
    Riser(mix.Fx, StepSample(36 * 16), StepSample(40 * 16), 0.35f, rnd);
    Impact(mix.Fx, StepSample(16 * 16), 0.55f);
    Impact(mix.Fx, StepSample(40 * 16), 0.55f);
}

void ArrangeTones(TMix& mix) {
    using Score::TSection;
    const size_t bar = StepSample(Score::kStepsPerBar), step = Score::kSamplesPerStep;
    for (int b = 0; b < Score::kBars; ++b) {
        const TSection sec = Score::SectionOfBar(b);
        const Score::TChord& chord = Score::ChordOfBar(b);
        const size_t at = b * bar;
        // Pads open up through the intro and sit a little darker under the drops' lead.
        double cutoff = 2400.0;
        // The cutoff is set once per bar: 450 Hz in bar 0, about 1006 in bar 4.
        if (sec == TSection::Intro) cutoff = 450.0 * std::pow(5.0, b / 8.0);
        if (sec == TSection::Breakdown) cutoff = 3200.0;
        // Closes by the factor 0.6 every two bars: 2400 Hz in bar 56, 1440 in bar 58, 864 in bar
        // 60.
        if (sec == TSection::Outro) cutoff = 2400.0 * std::pow(0.6, (b - 56) / 2.0);
        for (int k = 0; k < 4; ++k)
            Pad(mix.Pads, at, bar, chord.Notes[k], 0.12f, cutoff, 1000u + b * 4 + k);
        // Bass: offbeat eighths in the build, a galloping pulse in the drops.
        const bool bassOn =
            sec == TSection::Build || Score::IsDrop(sec) || (sec == TSection::Outro && b < 60);
        // The bass rests in bar 15, the last of the build, which leaves a hole before the drop.
        if (bassOn && !(sec == TSection::Build && b == 15)) {
            for (int pos = 0; pos < Score::kStepsPerBar; ++pos) {
                const bool offbeat = pos % 4 == 2;
                const bool gallop = Score::IsDrop(sec) && pos % 4 == 3;
                if (!offbeat && !gallop) continue;
                // In the build the bass comes in dark and quiet and opens up towards the drop.
                const bool building = sec == TSection::Build;
                // Brightness grows from 0.25 in bar 8 to 0.7 in bar 14.
                const double bright = building ? 0.25 + 0.6 * (b - 8) / 8.0 : 1.0;
                // Notes are an eighth of a step short, so that repeated ones stay apart. The
                // gallop note, right after the offbeat, jumps up an octave.
                Bass(mix.Bass, at + pos * step, step - step / 8, chord.Root + (gallop ? 12 : 0),
                     building ? 0.3f : 0.42f, bright);
            }
        }
        // The arpeggio climbs the chord in the breakdown, and chimes softly at the two ends of the piece.
        const bool arpOn = sec == TSection::Breakdown || (sec == TSection::Intro && b >= 4) ||
                           (sec == TSection::Outro && b >= 58);
        if (arpOn) {
            static const int kOrder[8] = {0, 1, 2, 3, 2, 1, 3, 1};
            // The breakdown plays on each step, the quieter passages on every second one, so the
            // same eight-note pattern takes twice as long there.
            const int every = sec == TSection::Breakdown ? 1 : 2;
            for (int pos = 0; pos < Score::kStepsPerBar; pos += every) {
                const int note = chord.Notes[kOrder[(pos / every) % 8] % 4] + 12;
                // Pairs of steps alternate between left of centre and right of centre; when every
                // second step plays, that means each note changes side.
                Pluck(mix.Arp, at + pos * step, note, sec == TSection::Breakdown ? 0.16f : 0.1f,
                      (pos % 4 < 2) ? 0.35 : 0.65);
            }
        }
    }
    // The lead: the eight-bar melody twice in each drop, once in the breakdown and half of it in the outro.
    struct TPhrase {
        int FirstBar, Bars;
        float Vel;
        bool Octave;
    };
    // Bars 16, 24, 40 and 48 are the drops, 32 the breakdown and 56 the outro. The second pass of
    // the last drop is doubled an octave higher.
    static const TPhrase kPhrases[] = {{16, 8, 0.34f, false}, {24, 8, 0.34f, false}, {32, 8, 0.2f, false},
                                       {40, 8, 0.34f, false}, {48, 8, 0.3f, true},   {56, 4, 0.22f, false}};
    for (const TPhrase& ph : kPhrases) {
        for (const Score::TNote& n : Score::kMelody) {
            // Drops notes that start after a shortened phrase has ended; a note that starts before
            // the end keeps its full length.
            if (n.Step >= ph.Bars * Score::kStepsPerBar) continue;
            const size_t at = StepSample(ph.FirstBar * Score::kStepsPerBar + n.Step);
            // The quarter step taken off separates the notes. Length must be at least 1, as the
            // unsigned subtraction would wrap round below zero.
            const size_t len = static_cast<size_t>(n.Length) * step - step / 4;
            Lead(mix.Lead, at, len, n.Note, ph.Vel);
            if (ph.Octave) Lead(mix.Lead, at, len, n.Note + 12, ph.Vel * 0.3f);
        }
    }
}

// [SECTION] Mixing and mastering

TTrack MixDown(TMix& mix) {
    const size_t frames = mix.Drums.Frames();
    TTrack sends(frames), out(frames);
    TTrack echoes(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float d = mix.Duck[i];
        // The pads take 55% of the dip and the lead 25%. With a duck gain of 0.17 the bass gets
        // 0.17, the pads 0.54 and the lead 0.79; drums, arpeggio and effects aren't ducked.
        const float dPad = 1.0f - 0.55f * (1.0f - d), dLead = 1.0f - 0.25f * (1.0f - d);
        // The tracks in mix are changed in place, so a second MixDown of the same mix would duck
        // them twice.
        mix.Bass.L[i] *= d;
        mix.Bass.R[i] *= d;
        mix.Pads.L[i] *= dPad;
        mix.Pads.R[i] *= dPad;
        mix.Lead.L[i] *= dLead;
        mix.Lead.R[i] *= dLead;
    }
    // A dotted-eighth echo on the lead and the arpeggio.
    TTrack echoIn(frames);
    for (size_t i = 0; i < frames; ++i) {
        // Taken after the ducking, so the echoes carry the lead's dips with them.
        echoIn.L[i] = mix.Lead.L[i] * 0.6f + mix.Arp.L[i];
        echoIn.R[i] = mix.Lead.R[i] * 0.6f + mix.Arp.R[i];
    }
    PingPongDelay(echoIn, echoes, 3 * Score::kSamplesPerStep, 0.45f, 0.35f);
    for (size_t i = 0; i < frames; ++i) {
        // Bass and effects are left out of the sends, which keeps the low end dry. The echoes are
        // sent too, so they sit in the same room.
        sends.L[i] = mix.Pads.L[i] * 0.5f + mix.Lead.L[i] * 0.5f + mix.Arp.L[i] * 0.6f +
                     mix.Drums.L[i] * 0.12f + echoes.L[i] * 0.4f;
        sends.R[i] = mix.Pads.R[i] * 0.5f + mix.Lead.R[i] * 0.5f + mix.Arp.R[i] * 0.6f +
                     mix.Drums.R[i] * 0.12f + echoes.R[i] * 0.4f;
    }
    // Reverberate adds to its output, which is still silent here; the dry tracks and the echoes
    // are summed on top afterwards.
    Reverberate(sends, out, 0.82f, 0.35f, 0.55f);
    for (size_t i = 0; i < frames; ++i) {
        out.L[i] += mix.Drums.L[i] + mix.Bass.L[i] + mix.Pads.L[i] + mix.Lead.L[i] + mix.Arp.L[i] +
                    mix.Fx.L[i] + echoes.L[i];
        out.R[i] += mix.Drums.R[i] + mix.Bass.R[i] + mix.Pads.R[i] + mix.Lead.R[i] + mix.Arp.R[i] +
                    mix.Fx.R[i] + echoes.R[i];
    }
    return out;
}

void FadeOut(TTrack& t) {
    const size_t from = StepSample(Score::kFadeStartBar * Score::kStepsPerBar);
    const size_t to = static_cast<size_t>(Score::kFadeEndSeconds * kRate);
    for (size_t i = from; i < t.Frames(); ++i) {
        double g = 0.0;
        if (i < to) {
            const double x = static_cast<double>(i - from) / static_cast<double>(to - from);
            // The squared half cosine goes from 1 to 0 with no corner at either end; halfway
            // through the fade the gain is 0.25. Samples from the end of the fade onwards stay at
            // zero.
            g = 0.5 + 0.5 * std::cos(M_PI * x);
            g *= g;
        }
        t.L[i] *= static_cast<float>(g);
        t.R[i] *= static_cast<float>(g);
    }
}

TTrack Master(const TTrack& mix) {
    TTrack base = mix;
    // Each channel needs its own filter, since the object holds the signal's history. The copy is
    // made before processing, so both start from silence.
    TBiquad lowCutL = TBiquad::HighPass(28.0, 0.7, kRate), lowCutR = lowCutL;
    for (size_t i = 0; i < base.Frames(); ++i) {
        base.L[i] = static_cast<float>(lowCutL.Process(base.L[i]));
        base.R[i] = static_cast<float>(lowCutR.Process(base.R[i]));
    }
    // The fade comes before the measurement, so loudness and limiting are judged on the piece as
    // it will be heard.
    FadeOut(base);
    // The limiter takes some loudness away, so the gain is found in a few rounds.
    double gainDb = kTargetLufs - IntegratedLoudness(base, kRate);
    TTrack out = base;
    for (int round = 0; round < 4; ++round) {
        const float g = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        for (size_t i = 0; i < out.Frames(); ++i) {
            // Each round scales the untouched base again, so the limiter's work doesn't pile up
            // from round to round.
            out.L[i] = base.L[i] * g;
            out.R[i] = base.R[i] * g;
        }
        LimitPeaks(out, kCeilingDb, kRate);
        const double measured = IntegratedLoudness(out, kRate);
        std::fprintf(stderr, "music: round %d gain %.2f dB -> %.2f LUFS\n", round, gainDb, measured);
        // Close enough ends the search. After four rounds the last result is returned even if it
        // is further off.
        if (std::fabs(measured - kTargetLufs) < 0.05) break;
        // Adds what is still lacking: a reading of -14.4 raises the gain by 0.4 dB.
        gainDb += kTargetLufs - measured;
    }
    std::fprintf(stderr, "music: true peak %.2f dBFS before encoding\n", TruePeakDb(out));
    return out;
}

// [SECTION] Encoding

bool EncodeMp3(const TTrack& t, std::vector<uint8_t>& mp3) {
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_in_samplerate(gf, Score::kSampleRate);
    lame_set_out_samplerate(gf, Score::kSampleRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    // Together with the next line this gives a constant 256 kbit/s.
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, 256);
    lame_set_quality(gf, 2);
    lame_set_lowpassfreq(gf, 19500);
    // -1 turns the encoder's high-pass off; Master has already cut the lows.
    lame_set_highpassfreq(gf, -1);
    lame_set_scale(gf, 1.0f);
    lame_set_findReplayGain(gf, 0);
    lame_set_error_protection(gf, 0);
    lame_set_copyright(gf, 0);
    lame_set_original(gf, 1);
    lame_set_emphasis(gf, 0);
    // No ID3 tag may be put in front, or the info frame copied in at the end would land on the
    // wrong bytes.
    lame_set_write_id3tag_automatic(gf, 0);
    lame_set_bWriteVbrTag(gf, 1); // the info frame tells decoders the encoder delay and padding
    // The settings take effect here, so they have to be made before this call.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    const int chunk = 8192;
    // LAME's worst case for a chunk, 1.25 times the samples plus 7200 bytes: 17440 bytes for 8192
    // samples.
    std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
    for (size_t i = 0; i < t.Frames(); i += chunk) {
        const int n = static_cast<int>(std::min<size_t>(chunk, t.Frames() - i));
        const int got =
            lame_encode_buffer_ieee_float(gf, &t.L[i], &t.R[i], n, buf.data(), static_cast<int>(buf.size()));
        // Only a negative result is an error. Zero is normal, as the encoder holds samples back
        // until it has a full frame.
        if (got < 0) {
            lame_close(gf);
            return false;
        }
        mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
    }
    // Pushes out the samples still held inside the encoder; without it the end of the piece would
    // be missing.
    const int tail = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (tail < 0) {
        lame_close(gf);
        return false;
    }
    mp3.insert(mp3.end(), buf.begin(), buf.begin() + tail);
    // The encoder reserved the first frame for the info frame; fill it in now that the totals are known.
    std::vector<unsigned char> tag(4096);
    // Has to be asked for after the flush, when the totals are final, and before the encoder is
    // closed.
    const size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
    lame_close(gf);
    if (tagSize == 0 || tagSize > mp3.size()) return false;
    std::memcpy(mp3.data(), tag.data(), tagSize);
    return true;
}

// Writes the low bytes first, as RIFF requires; the value 1 in two bytes becomes 1, 0.
void AppendLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> EncodeWav(const TTrack& t) {
    std::vector<uint8_t> out;
    // Four bytes per frame: two channels of 16 bits.
    const uint32_t dataBytes = static_cast<uint32_t>(t.Frames() * 4);
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    // The size counts what follows this field: 36 bytes of remaining header plus the samples.
    AppendLe(out, 36 + dataBytes, 4);
    const char* fmt = "WAVEfmt ";
    out.insert(out.end(), fmt, fmt + 8);
    // The format block: its length of 16, PCM, two channels, sample rate, bytes per second, bytes
    // per frame and bits per sample. Readers go by position, so order and widths are fixed.
    AppendLe(out, 16, 4);
    AppendLe(out, 1, 2);
    AppendLe(out, 2, 2);
    AppendLe(out, Score::kSampleRate, 4);
    AppendLe(out, Score::kSampleRate * 4, 4);
    AppendLe(out, 4, 2);
    AppendLe(out, 16, 2);
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    AppendLe(out, dataBytes, 4);
    for (size_t i = 0; i < t.Frames(); ++i) {
        for (float v : {t.L[i], t.R[i]}) {
            // Clamped first so that the cast to 16 bits can't wrap. 1 becomes 32767, -1 becomes
            // -32767 and 0.5 becomes 16384.
            const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
            AppendLe(out, static_cast<uint32_t>(static_cast<int16_t>(s)), 2);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: vellum_gen_music <out.mp3> [out.wav]\n");
        return 2;
    }
    const size_t frames = static_cast<size_t>(Score::kRenderSeconds * kRate);
    // Starts empty and is filled inside the block, so the large mix tracks are freed before
    // encoding begins.
    TTrack master(0);
    {
        TMix mix(frames);
        ArrangeDrums(mix);
        ArrangeTones(mix);
        // Both arrangers must have run by now, since MixDown applies the duck curve from the drums
        // to the tonal tracks.
        master = Master(MixDown(mix));
    }
    std::vector<uint8_t> mp3;
    // The MP3 file is opened only after encoding has succeeded, so a failed encode leaves an
    // existing file untouched.
    if (!EncodeMp3(master, mp3) || !WriteFileBytes(argv[1], mp3)) {
        std::fprintf(stderr, "music: cannot encode or write %s\n", argv[1]);
        return 1;
    }
    // Made from the same master as the MP3, which is already written and stays if this fails.
    if (argc == 3 && !WriteFileBytes(argv[2], EncodeWav(master))) {
        std::fprintf(stderr, "music: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
