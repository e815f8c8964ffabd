// Fuzz target for the sync script loader: any bytes must load without a fault, give a consistent model,
// and load the same with and without an observer.
#include "platform/DemoError.h"
#include "platform/Stream.h"
#include "sync/SyncLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Touches every hook so that their arguments are read too.
class TCountingObserver : public TSyncLoadObserver {
public:
    // Incremented by the hooks below, so one count covers the blocks, channels, dots, parts and
    // dropped items of a load.
    long Events = 0;
    // A block opened and closed on one line has equal numbers and passes; an end line before the
    // opening line ends the run.
    void BlockEnded(const char*, int openLine, int endLine, TSyncBlockEnd, int) override {
        if (endLine < openLine) std::abort();
        ++Events;
    }
    void ChannelAdded(int, int) override { ++Events; }
    void DotAdded(int, int, int) override { ++Events; }
    void PartAdded(int, int) override { ++Events; }
    void IndexIgnored(const char*, int, int32_t, int32_t) override { ++Events; }
    void QuantityLimited(int, double, int32_t) override { ++Events; }
    void ValueMissing(const char*, int, double) override { ++Events; }
    void KeywordIgnored(const std::string&, int, const char*) override { ++Events; }
};

// NaN differs from itself under ==, so two NaNs are matched by hand; otherwise two identical loads
// holding a NaN would count as different. Zeros of either sign still compare equal.
bool SameNumber(double a, double b) {
    return a == b || (a != a && b != b);
}

// Sizes are compared before elements at each level, so an index valid in one model is valid in the
// other.
bool SameModel(const TSyncDemo& a, const TSyncDemo& b) {
    if (a.Channels.size() != b.Channels.size() || a.Parts.size() != b.Parts.size()) return false;
    for (size_t c = 0; c < a.Channels.size(); ++c) {
        const auto& dotsA = a.Channels[c].Dots;
        const auto& dotsB = b.Channels[c].Dots;
        if (dotsA.size() != dotsB.size()) return false;
        for (size_t d = 0; d < dotsA.size(); ++d) {
            // Quantity must match before the values are read, since it bounds the loop for both
            // dots.
            if (!SameNumber(dotsA[d].Time, dotsB[d].Time) || dotsA[d].Quantity != dotsB[d].Quantity)
                return false;
            for (int32_t v = 0; v < dotsA[d].Quantity; ++v) {
                if (!SameNumber(dotsA[d].GetValue(v), dotsB[d].GetValue(v))) return false;
            }
        }
    }
    for (size_t p = 0; p < a.Parts.size(); ++p) {
        const TPart& pa = a.Parts[p];
        const TPart& pb = b.Parts[p];
        if (pa.Name != pb.Name || !SameNumber(pa.Start, pb.Start) || !SameNumber(pa.Stop, pb.Stop) ||
            pa.ChannelCount != pb.ChannelCount || pa.GetChannelNumbers() != pb.GetChannelNumbers()) {
            return false;
        }
    }
    return true;
}

void CheckModel(TSyncDemo& demo) {
    for (const TSyncChannel& channel : demo.Channels) {
        for (const TSyncDot& dot : channel.Dots) {
            // The stored quantity, the length of the value list and HasValues must agree: a
            // quantity of 0 goes with an empty list.
            if (dot.Quantity < 0 || dot.Quantity > TMp3SyncTokenizer::MaxQuantity ||
                static_cast<size_t>(dot.Quantity) != dot.GetValues().size() ||
                dot.HasValues() != (dot.Quantity > 0)) {
                std::abort();
            }
        }
    }
    // The driver's questions, asked the way it asks them, on every part and channel it could reach.
    for (size_t p = 0; p < demo.Parts.size(); ++p) {
        const TPart& part = demo.Parts[p];
        if (part.ChannelCount < 0 || part.ChannelCount > TMp3SyncTokenizer::MaxQuantity) std::abort();
        // A part from 0 to 6000 is asked about at 3000; one that is not active at its own midpoint
        // is skipped.
        double middle = part.Start + (part.Stop - part.Start) / 2;
        if (!demo.IsPartActive(static_cast<int>(p), middle)) continue;
        for (int32_t slot = 0; slot < part.ChannelCount && slot < 4; ++slot) {
            int32_t number = part.GetChannelNumber(slot);
            // Channel numbers in a part count from 1, so number 1 is Channels[0]; 0 or a number
            // past the list names no channel.
            if (number < 1 || static_cast<size_t>(number) > demo.Channels.size()) continue;
            const TSyncDot* dot = nullptr;
            double from = part.Start;
            // At most 64 dots are walked per slot. The limit also ends the loop for times so large
            // that adding 0.0001 leaves the double unchanged.
            for (int guard = 0; guard < 64 && demo.FindDot(number - 1, dot, from, part.Stop); ++guard) {
                from = dot->Time + 0.0001;
            }
        }
    }
    // An index one past the last part must throw EDemoError; returning any answer reaches the
    // abort.
    try {
        demo.IsPartActive(static_cast<int>(demo.Parts.size()), 0);
        std::abort();
    } catch (const EDemoError&) {
    }
}

} // namespace

// Nothing is caught here, so an exception from either load ends the run as a failure. Each
// tokenizer gets its own stream over the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream plainStream(data, size);
    TMp3SyncTokenizer plain(plainStream);
    TMemoryStream observedStream(data, size);
    TCountingObserver observer;
    TMp3SyncTokenizer observed(observedStream, &observer);
    if (!SameModel(plain.GetDemo(), observed.GetDemo())) std::abort();
    CheckModel(plain.GetDemo());
    return 0;
}
