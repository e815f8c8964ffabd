// The grid file is two lines a person can read and change: "bpm 125" and "phase 0" (centiseconds).
#include "edit/BeatGrid.h"

#include "platform/AtomicFile.h"
#include "platform/Stream.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

// Does the arithmetic of a beat grid and reads and writes its text file. Snapping and the first
// beat come from the tempo and the phase; while the tempo is not above 0 the time or the phase is
// given back as it is. Loading parses into a local grid and hands it over only once the whole file
// proved good, so a failed load leaves the caller's grid alone. Saving writes the same two
// settings back.
double TBeatGrid::SnapToSixteenth(double time) const {
    if (!IsSet()) return time;
    const double step = BeatLength() / 4.0;
    return Phase + std::round((time - Phase) / step) * step;
}

double TBeatGrid::FirstBeat() const {
    if (!IsSet()) return Phase;
    const double beat = BeatLength();
    // fmod keeps the sign of the phase, so a negative one needs a beat added: at 120 BPM a beat is
    // 50, and a phase of -20 becomes 30.
    double first = std::fmod(Phase, beat);
    if (first < 0.0) first += beat;
    return first;
}

std::string TBeatGrid::FileFor(const std::string& scriptName) {
    return scriptName + ".grid";
}

bool TBeatGrid::Load(const std::string& fileName, TBeatGrid& grid, std::string& error) {
    error.clear();
    std::string why;
    std::FILE* file = OpenRegularFile(fileName, why);
    if (!file) {
        if (!why.empty()) error = fileName + ": " + why;
        return false;
    }
    std::string text;
    char chunk[4096];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, file))
        text.append(chunk, n);
    std::fclose(file);
    std::istringstream lines(text);
    std::string line;
    TBeatGrid read;
    bool bpm = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string key;
        double value = 0.0;
        // Blank lines and lines whose first word starts with # are skipped, which lets Load read
        // past the comment line that Save writes.
        if (!(words >> key) || key[0] == '#') continue;
        if (!(words >> value) || !std::isfinite(value)) {
            error = fileName + ":" + std::to_string(number) + ": \"" + key + "\" needs a number";
            return false;
        }
        if (key == "bpm") {
            read.Bpm = value;
            bpm = value > 0.0;
        } else if (key == "phase") {
            read.Phase = value;
        } else {
            error = fileName + ":" + std::to_string(number) + ": unknown setting \"" + key + "\"";
            return false;
        }
    }
    if (!bpm) {
        error = fileName + ": no \"bpm\" above 0";
        return false;
    }
    grid = read;
    return true;
}

bool TBeatGrid::Save(const std::string& fileName, std::string& error) const {
    char text[256];
    // Six significant digits are written, so a phase of 12.345678 is loaded again as 12.3457.
    const int length =
        std::snprintf(text, sizeof text,
                      "# The beat grid of the edit mode's timeline: beats a minute, and the time of "
                      "one beat in centiseconds.\nbpm %.6g\nphase %.6g\n",
                      Bpm, Phase);
    TAtomicFile file(fileName);
    if (!file.IsOpen()) {
        error = "Cannot write " + fileName + ": " + file.GetError();
        return false;
    }
    if (std::fwrite(text, 1, static_cast<size_t>(length), file.GetStream()) != static_cast<size_t>(length)) {
        error = "Cannot write " + fileName + ": " + std::strerror(errno);
        return false;
    }
    if (!file.Commit()) {
        error = "Cannot write " + fileName + ": " + file.GetError();
        return false;
    }
    return true;
}
