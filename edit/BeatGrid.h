// The music's beat grid for the timeline: a tempo and the time of one beat, kept beside the script in a
// small file of our own (the script's format has no place for it).
#pragma once

#include <string>

class TBeatGrid {
public:
    // Beats a minute; 0 when there is no grid.
    double Bpm = 0.0;
    // The time of a beat, in centiseconds (any beat: the grid repeats).
    double Phase = 0.0;

    bool IsSet() const { return Bpm > 0.0; }
    // One beat, in centiseconds.
    double BeatLength() const { return 6000.0 / Bpm; }
    // `time` (centiseconds) moved to the nearest sixteenth note of the grid (a quarter of a beat); as it is
    // without a grid.
    double SnapToSixteenth(double time) const;
    // The phase as the time of a beat in 0 .. BeatLength().
    double FirstBeat() const;

    // The grid file for a script: "sync.nsk" -> "sync.nsk.grid".
    static std::string FileFor(const std::string& scriptName);
    // Reads a grid file; false (and `error` says why, "" when the file is not there) when there is none.
    static bool Load(const std::string& fileName, TBeatGrid& grid, std::string& error);
    // Writes it atomically; false with the reason in `error`.
    bool Save(const std::string& fileName, std::string& error) const;
};
