// The sync model's lists and its time queries: linear scans, as the script is small.
#include "sync/SyncModel.h"

#include "platform/DemoError.h"

// Keeps each stored list in step with its declared count: a count setter truncates the list, and a
// value setter drops indexes outside the count, so the count must be set before the values. The
// two queries throw on a bad index and otherwise only read.
void TSyncDot::SetQuantity(int32_t n) {
    Quantity = n < 0 ? 0 : n;
    Values.Truncate(Quantity);
}

void TSyncDot::SetValue(int32_t index, float value) {
    if (index >= 0 && index < Quantity) Values.Set(index, value);
}

void TPart::SetChannelCount(int32_t n) {
    ChannelCount = n < 0 ? 0 : n;
    ChannelNumbers.Truncate(ChannelCount);
}

void TPart::SetChannelNumber(int32_t slot, int32_t number) {
    if (slot >= 0 && slot < ChannelCount) ChannelNumbers.Set(slot, number);
}

bool TSyncDemo::IsPartActive(int index, double time) const {
    if (index < 0 || static_cast<size_t>(index) >= Parts.size())
        throw EDemoError::ListIndexOutOfBounds(index);
    const TPart& part = Parts[static_cast<size_t>(index)];
    // Both ends are excluded, so a part whose Start equals its Stop is never active.
    return time > part.Start && time < part.Stop;
}

bool TSyncDemo::FindDot(int channelIndex, const TSyncDot*& dot, double from, double to) const {
    if (channelIndex < 0 || static_cast<size_t>(channelIndex) >= Channels.size()) {
        throw EDemoError::ListIndexOutOfBounds(channelIndex);
    }
    for (const TSyncDot& candidate : Channels[static_cast<size_t>(channelIndex)].Dots) {
        // Both ends are included: a dot at 100 matches the window 50..100 and also 100..150.
        if (from <= candidate.Time && candidate.Time <= to) {
            // Points into the channel's Dots vector, so adding dots there later can invalidate it.
            dot = &candidate;
            return true;
        }
    }
    return false;
}

