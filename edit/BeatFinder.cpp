// aubio's tracker gives the tempo roughly: its beats lie on a lag of whole hops, and it locks onto the
// off-beat for stretches of a song whose hi-hats are louder than its kicks. The grid is then fitted to the
// whole music at once, on the kick drum's band: the rise of the lowest bins of aubio's phase vocoder, folded
// over one beat, peaks where the beats are; the tempo near the tracker's whose fold has the sharpest peak
// wins, and the peak's place is the phase.
#include "edit/BeatFinder.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint_t kTrackerWindow = 1024, kTrackerHop = 512;
constexpr uint_t kWindow = 1024, kHop = 128;
constexpr double kKickHz =
    180.0;                     // the band the rise is measured in: a kick's body, below the bass's overtones
constexpr int kFoldBins = 192; // a quarter of a centisecond at 125 BPM

// Mono samples of one hop, -1..1.
void ReadHop(const int16_t* samples, size_t start, fvec_t* hop) {
    for (uint_t i = 0; i < hop->length; ++i) {
        const int16_t* frame = samples + 2 * (start + i);
        hop->data[i] = static_cast<smpl_t>((frame[0] + frame[1]) / 65536.0);
    }
}

// The rise summed over one beat's length (block n at firstCs + n * hopCs).
std::vector<double> Fold(const std::vector<float>& rise, double hopCs, double firstCs, double beat) {
    std::vector<double> fold(kFoldBins, 0.0);
    for (size_t n = 0; n < rise.size(); ++n) {
        double at = std::fmod(firstCs + static_cast<double>(n) * hopCs, beat);
        if (at < 0.0) at += beat;
        at = at / beat * kFoldBins;
        fold[static_cast<size_t>(at) % kFoldBins] += rise[n];
    }
    return fold;
}

// How sharply the fold peaks: its highest bin over its mean.
double Sharpness(const std::vector<double>& fold) {
    double sum = 0.0;
    for (double v : fold)
        sum += v;
    return sum > 0.0 ? *std::max_element(fold.begin(), fold.end()) * kFoldBins / sum : 0.0;
}

} // namespace

TBeatTrack FindBeats(const int16_t* samples, size_t frames, unsigned sampleRate) {
    TBeatTrack track;
    if (aubio_tempo_t* tempo = new_aubio_tempo("default", kTrackerWindow, kTrackerHop, sampleRate)) {
        fvec_t* in = new_fvec(kTrackerHop);
        fvec_t* out = new_fvec(1);
        for (size_t start = 0; start + kTrackerHop <= frames; start += kTrackerHop) {
            ReadHop(samples, start, in);
            aubio_tempo_do(tempo, in, out);
            if (out->data[0] != 0) track.Beats.push_back(aubio_tempo_get_last_s(tempo) * 100.0);
        }
        track.TrackerBpm = aubio_tempo_get_bpm(tempo);
        del_fvec(out);
        del_fvec(in);
        del_aubio_tempo(tempo);
    }
    if (track.TrackerBpm <= 0.0) return track;

    // Block n's spectrum is of the (Hann) window ending at sample (n + 1) * hop. An attack adds the most to
    // the magnitudes, from one block to the next, as it passes the window's middle, where the weights grow
    // fastest: block n stands for the time (n + 1) * hop - window / 2.
    std::vector<float> rise;
    if (aubio_pvoc_t* vocoder = new_aubio_pvoc(kWindow, kHop)) {
        fvec_t* in = new_fvec(kHop);
        cvec_t* spectrum = new_cvec(kWindow);
        const uint_t top = std::max<uint_t>(1, static_cast<uint_t>(kKickHz * kWindow / sampleRate));
        std::vector<smpl_t> previous(top + 1, 0);
        rise.reserve(frames / kHop + 1);
        for (size_t start = 0; start + kHop <= frames; start += kHop) {
            ReadHop(samples, start, in);
            aubio_pvoc_do(vocoder, in, spectrum);
            double up = 0.0;
            for (uint_t k = 1; k <= top; ++k) {
                up += std::max<smpl_t>(0, spectrum->norm[k] - previous[k]);
                previous[k] = spectrum->norm[k];
            }
            rise.push_back(static_cast<float>(up));
        }
        del_cvec(spectrum);
        del_fvec(in);
        del_aubio_pvoc(vocoder);
    }
    if (rise.size() < 64) return track;

    const double hopCs = 100.0 * kHop / sampleRate;
    const double firstCs = (static_cast<double>(kHop) - kWindow / 2.0) * 100.0 / sampleRate;
    double bestBpm = track.TrackerBpm, bestSharpness = -1.0;
    auto search = [&](double from, double to, double step) {
        for (double bpm = from; bpm <= to; bpm += step) {
            const double sharpness = Sharpness(Fold(rise, hopCs, firstCs, 6000.0 / bpm));
            if (sharpness > bestSharpness) {
                bestSharpness = sharpness;
                bestBpm = bpm;
            }
        }
    };
    search(track.TrackerBpm * 0.92, track.TrackerBpm * 1.08, 0.05);
    const double coarse = bestBpm;
    search(coarse - 0.05, coarse + 0.05, 0.001);

    // The peak's place, between bins by the parabola through it and its neighbours.
    const double beat = 6000.0 / bestBpm;
    const std::vector<double> fold = Fold(rise, hopCs, firstCs, beat);
    const size_t peak = static_cast<size_t>(std::max_element(fold.begin(), fold.end()) - fold.begin());
    const double left = fold[(peak + kFoldBins - 1) % kFoldBins], mid = fold[peak],
                 right = fold[(peak + 1) % kFoldBins];
    const double curve = left - 2.0 * mid + right;
    const double shift = curve < 0.0 ? 0.5 * (left - right) / curve : 0.0;
    track.Grid.Bpm = bestBpm;
    track.Grid.Phase = (static_cast<double>(peak) + 0.5 + shift) * beat / kFoldBins;
    track.Grid.Phase = track.Grid.FirstBeat();
    return track;
}
