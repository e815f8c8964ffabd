// Where the things of a sync script stand in its bytes, as the demo's own loader reads them: each dot's and
// part's block and the numbers that give its time, count, values and window. What the script editor
// rewrites in place.
#pragma once

#include "sync/SyncLoader.h"

#include <cstdint>
#include <string>
#include <vector>

// The bytes [Begin, End) of one number token.
struct TNumberSpan {
    int64_t Begin = -1, End = -1;
    double Value = 0.0;
};

// One "*VALUE index value" entry of a dot. Index or Value has Begin -1 when no number stood there.
struct TValueEntry {
    TNumberSpan Index, Value;
    bool Applied = true; // false when the loader ignored it (index outside 1..the count then)
};

struct TBlockLayout {
    int64_t Begin = -1, End = -1; // from the keyword to the end of the token that ended it
    TSyncBlockEnd How = TSyncBlockEnd::Closed;
};

struct TDotLayout : TBlockLayout {
    std::vector<TNumberSpan> Frames;     // every "*FRAME" number; the last one counts
    std::vector<TNumberSpan> Quantities; // every "*QUANTITY" number
    std::vector<TValueEntry> Values;     // in the order written
};

struct TPartLayout : TBlockLayout {
    std::vector<TNumberSpan> Starts, Stops; // the last of each counts
};

struct TChannelLayout : TBlockLayout {
    std::vector<TDotLayout> Dots; // as the model's Dots
};

class TScriptLayout {
public:
    // Reads `text` with the demo's loader; `model` gets what it loaded.
    static TScriptLayout Read(const std::string& text, TSyncDemo& model);

    std::vector<TChannelLayout> Channels; // as the model's Channels
    std::vector<TPartLayout> Parts;       // as the model's Parts
};
