// A short music's position, run on past its end by the monotonic clock.
#include "runtime/ShortMusicStream.h"

#include "contract/DemoFacts.h"
#include "platform/Log.h"
#include "platform/Timer.h"

#include <algorithm>

// Passes on the wrapped music's position until it reaches MusicLength, then computes one from a
// start byte and a clock reading. GetPosition makes that switch itself, though const, through the
// mutable fields; a seek at or past the end makes it too, and Play or a seek before the end
// returns to the music.
TShortMusicStream::TShortMusicStream(std::unique_ptr<TMusicStream> music)
    : Music(std::move(music)), MusicLength(Music->GetLength()) {}

double TShortMusicStream::ReadSeconds() const {
    return static_cast<double>(ReadPerformanceCounter()) / static_cast<double>(ReadPerformanceFrequency());
}

uint32_t TShortMusicStream::GetLength() const {
    return kEndMark;
}

uint32_t TShortMusicStream::GetPosition() const {
    if (!RunningOn) {
        const uint32_t position = Music->GetPosition();
        if (position < MusicLength) return position;
        // Counted from this reading, so the position goes on from MusicLength without a jump.
        RunOnFrom(MusicLength);
        if (!Said) {
            Log("audio",
                "the music ends early, at %.2f s (the file may be cut off); the show goes on silently on "
                "its own clock to its end at %.2f s",
                MusicLength / static_cast<double>(kMusicBytesPerSecond), kEndMarkTime / 100.0);
            Said = true;
        }
    }
    // Below 0xFFFFFFFF, which would read as "no position".
    return static_cast<uint32_t>(std::clamp(RunOnPosition(), 0.0, static_cast<double>(kInvalidPosition - 1)));
}

double TShortMusicStream::RunOnPosition() const {
    if (Paused) return PausedAt;
    // Started at byte B when the clock read 5 s, a reading at 7 s gives B + 2 *
    // kMusicBytesPerSecond.
    return From + (ReadSeconds() - StartedAt) * kMusicBytesPerSecond;
}

void TShortMusicStream::RunOnFrom(double bytePosition) const {
    RunningOn = true;
    From = bytePosition;
    StartedAt = ReadSeconds();
}

void TShortMusicStream::SetPosition(uint32_t bytePosition) {
    if (bytePosition < MusicLength) {
        RunningOn = false;
        Music->SetPosition(bytePosition);
        return;
    }
    Music->SetPosition(MusicLength); // silence from the music's side
    RunOnFrom(bytePosition);
    // Read only while paused: a seek during a pause shows at once, and Resume goes on from it.
    PausedAt = bytePosition;
}

void TShortMusicStream::Play() {
    RunningOn = false;
    Music->Play();
}

void TShortMusicStream::Pause() {
    if (Paused) return;
    // Before Paused is set, since RunOnPosition would then return the old PausedAt.
    if (RunningOn) PausedAt = RunOnPosition();
    Paused = true;
    Music->Pause();
}

void TShortMusicStream::Resume() {
    if (!Paused) return;
    Paused = false;
    // Takes a new start time, so the seconds spent paused are not counted.
    if (RunningOn) RunOnFrom(PausedAt);
    Music->Resume();
}
