// The sync model: channels of timed dots, and the script's parts with their windows and channels,
// with the two questions the driver asks every frame.
#pragma once

#include "sync/SparseArray.h"

#include <cstdint>
#include <string>
#include <vector>

// One event: when it is due and the values it carries. Only values that were set are stored, so a dot's
// memory follows its text in the script, whatever Quantity it declares.
class TSyncDot {
public:
    // Quantity := n, a negative count giving 0; values below the new count are kept, new ones are 0.
    void SetQuantity(int32_t n);
    // The value at a 0-based index; 0 where none was set, and outside 0..Quantity - 1.
    float GetValue(int32_t index) const { return index >= 0 && index < Quantity ? Values.Get(index) : 0.0f; }
    // Ignored outside 0..Quantity - 1.
    void SetValue(int32_t index, float value);
    // All Quantity values in order.
    std::vector<float> GetValues() const { return Values.Dense(Quantity); }
    bool HasValues() const { return Quantity > 0; }
    // What the driver sends as the dot's signal.
    float FirstValue() const { return GetValue(0); }

    int32_t Quantity = 0; // set through SetQuantity
    double Time = 0.0;

private:
    TSparseArray<float> Values;
};

class TSyncChannel {
public:
    // In script order, not sorted by time.
    std::vector<TSyncDot> Dots;
};

// One appearance of a demo part in the script. Like a dot's values, only the channel slots that were set
// are stored.
class TPart {
public:
    // ChannelCount := n, a negative count giving 0; slots below the new count are kept, new ones are 0.
    void SetChannelCount(int32_t n);
    // The 1-based channel number in a 0-based slot; 0 where none was set, and outside 0..ChannelCount - 1.
    int32_t GetChannelNumber(int32_t slot) const {
        return slot >= 0 && slot < ChannelCount ? ChannelNumbers.Get(slot) : 0;
    }
    // Ignored outside 0..ChannelCount - 1.
    void SetChannelNumber(int32_t slot, int32_t number);
    // All ChannelCount slots in order.
    std::vector<int32_t> GetChannelNumbers() const { return ChannelNumbers.Dense(ChannelCount); }

    int32_t ChannelCount = 0; // set through SetChannelCount
    double Start = 0.0;
    double Stop = 0.0;
    std::string Name;

private:
    TSparseArray<int32_t> ChannelNumbers;
};

class TSyncDemo {
public:
    // True strictly inside the part's window. An index outside Parts raises the list index error.
    bool IsPartActive(int index, double time) const;
    // The first dot in script order with from <= Time <= to; on false, dot is left as it was.
    // A channel index outside Channels raises the list index error.
    bool FindDot(int channelIndex, const TSyncDot*& dot, double from, double to) const;

    std::vector<TPart> Parts;
    std::vector<TSyncChannel> Channels; // index = channel number - 1
};
