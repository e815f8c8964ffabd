// Music that ends before the show does (a cut-off file): past its last byte the position runs on at real
// time, silently, up to the show's end mark, so the show plays on to its end instead of standing still.
#pragma once

#include "platform/Audio.h"

#include <cstdint>
#include <memory>

class TShortMusicStream : public TMusicStream {
public:
    // `music` is shorter than the end mark.
    explicit TShortMusicStream(std::unique_ptr<TMusicStream> music);

    // As long as the show: the track bar spans it.
    uint32_t GetLength() const override;
    // The music's own position while it lasts; then the music's end plus the time since. The first
    // reading past the end says once, on stderr, that the music ended early and when.
    uint32_t GetPosition() const override;
    void SetPosition(uint32_t bytePosition) override;
    void Play() override;
    void Pause() override;
    void Resume() override;

protected:
    // The clock past the music's end, in seconds; tests replace it.
    virtual double ReadSeconds() const;

private:
    double RunOnPosition() const;
    void RunOnFrom(double bytePosition) const;

    std::unique_ptr<TMusicStream> Music;
    uint32_t MusicLength;
    mutable bool RunningOn = false; // past the music's end
    mutable double From = 0.0;      // the byte position the running on started at ...
    mutable double StartedAt = 0.0; // ... and when
    bool Paused = false;
    double PausedAt = 0.0; // the position a pause past the end holds
    mutable bool Said = false;
};
