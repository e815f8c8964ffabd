// The music position when there is no playable music: the demo plays silently on the clock's counter source,
// and this stream reports that clock's time as the byte position the music would have.
#pragma once

#include "platform/Audio.h"

class TTiming;

class TClockMusicStream : public TMusicStream {
public:
    // The clock must be on its counter source and outlive the stream.
    explicit TClockMusicStream(TTiming& clock) : Clock(clock) {}

    // As long as the show: the track bar spans it.
    uint32_t GetLength() const override;
    uint32_t GetPosition() const override;
    // Moves the clock, as a seek of the music moves it.
    void SetPosition(uint32_t bytePosition) override;
    void Play() override {}

private:
    TTiming& Clock;
};
