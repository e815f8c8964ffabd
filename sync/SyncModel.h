// The sync model: channels of timed dots, and the script's parts with their windows and channels,
// with the two questions the driver asks every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One event: when it is due and the values it carries.
class TSyncDot {
public:
    // A negative count gives no values.
    void SetQuantity(int32_t n);

    int32_t Quantity = 0;
    double Time = 0.0;
    std::vector<float> Values;
};

class TSyncChannel {
public:
    // In script order, not sorted by time.
    std::vector<TSyncDot> Dots;
};

// One appearance of a demo part in the script.
class TPart {
public:
    // A negative count gives no slots.
    void SetChannelCount(int32_t n);

    int32_t ChannelCount = 0;
    double Start = 0.0;
    double Stop = 0.0;
    std::string Name;
    std::vector<int32_t> ChannelNumbers; // 1-based channel numbers
};

class TSyncDemo {
public:
    // True strictly inside the part's window. An index outside Parts raises the list index error.
    bool IsPartActive(int index, double time) const;
    // The first dot in script order with from <= Time <= to; on false, dot is left as it was.
    // A channel index outside Channels raises the list index error.
    bool FindDot(int channelIndex, TSyncDot*& dot, double from, double to);
    bool FindDot(int channelIndex, const TSyncDot*& dot, double from, double to) const;

    std::vector<TPart> Parts;
    std::vector<TSyncChannel> Channels; // index = channel number - 1
};
