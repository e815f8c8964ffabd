// Partial restart after an edit: the touched parts made anew and played through on their own.
#include "runtime/PartRestart.h"

#include "contract/DemoFacts.h"
#include "contract/PartRegistry.h"
#include "runtime/FastForward.h"
#include "runtime/FramePass.h"
#include "sync/SyncModel.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace {

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The signals a channel sends: its dots' times, whether they carry a value, and the first one.
bool SameSignals(const TSyncChannel& a, const TSyncChannel& b) {
    if (a.Dots.size() != b.Dots.size()) return false;
    for (size_t i = 0; i < a.Dots.size(); ++i) {
        const TSyncDot& x = a.Dots[i];
        const TSyncDot& y = b.Dots[i];
        if (x.Time != y.Time || x.HasValues() != y.HasValues() || !SameBits(x.FirstValue(), y.FirstValue()))
            return false;
    }
    return true;
}

bool ChannelChanged(const TSyncDemo& before, const TSyncDemo& after, int32_t number) {
    const int64_t index = int64_t{number} - 1;
    const bool inBefore = index >= 0 && index < static_cast<int64_t>(before.Channels.size());
    const bool inAfter = index >= 0 && index < static_cast<int64_t>(after.Channels.size());
    if (inBefore != inAfter) return true;
    return inAfter && !SameSignals(before.Channels[static_cast<size_t>(index)],
                                   after.Channels[static_cast<size_t>(index)]);
}

} // namespace

std::vector<uint8_t> FindTouchedParts(const TSyncDemo& before, const TSyncDemo& after) {
    if (before.Parts.size() != after.Parts.size()) return {};
    std::set<std::string> keys;
    for (size_t i = 0; i < after.Parts.size(); ++i) {
        const TPart& old = before.Parts[i];
        const TPart& now = after.Parts[i];
        if (old.Name != now.Name) return {};
        bool touched = old.Start != now.Start || old.Stop != now.Stop ||
                       old.GetChannelNumbers() != now.GetChannelNumbers();
        for (int32_t slot = 0; slot < now.ChannelCount && !touched; ++slot)
            touched = ChannelChanged(before, after, now.GetChannelNumber(slot));
        if (touched) keys.insert(UpperCase(now.Name));
    }
    for (const char* key : kSharedStateKeys) {
        if (!keys.count(UpperCase(key))) continue;
        for (const char* other : kSharedStateKeys)
            keys.insert(UpperCase(other));
    }
    std::vector<uint8_t> flags(after.Parts.size(), 0);
    for (size_t i = 0; i < after.Parts.size(); ++i)
        flags[i] = keys.count(UpperCase(after.Parts[i].Name)) != 0;
    return flags;
}

std::unique_ptr<TFramePass> RestartParts(TPartRegistry& parts, const TPartRegistrar& registerParts,
                                         TDemoContext& context, const TSyncDemo& after,
                                         const std::vector<uint8_t>& touched, double time,
                                         TFramePassObserver* observer) {
    std::set<int> indexes; // registry order, as Init runs at start-up
    for (size_t i = 0; i < after.Parts.size() && i < touched.size(); ++i) {
        const int index = touched[i] ? parts.IndexOf(after.Parts[i].Name) : -1;
        if (index >= 0) indexes.insert(index);
    }
    // One of a library's parts may have no window while another has: both start anew, the one whose Init
    // starts the library first.
    const bool sharedTouched =
        std::any_of(std::begin(kSharedStateKeys), std::end(kSharedStateKeys),
                    [&](const char* key) { return indexes.count(parts.IndexOf(key)) != 0; });
    for (const char* key : kSharedStateKeys) {
        if (sharedTouched && parts.IndexOf(key) >= 0) indexes.insert(parts.IndexOf(key));
    }
    // A whole set is made (its constructors are cheap); only the ones taken are initialised. The old ones
    // go with it, and their GL objects with them.
    TPartRegistry made;
    registerParts(made);
    for (int index : indexes) {
        const int from = made.IndexOf(parts.GetKey(index));
        if (from < 0) continue;
        parts.SwapPart(index, made, from);
        parts.GetPart(index)->Init(context);
    }
    auto pass = std::make_unique<TFramePass>(after, parts);
    pass->RunOnly(touched);
    pass->SetObserver(observer);
    TFastForward forward(*pass);
    if (!indexes.empty()) forward.CatchUp(time);
    return pass;
}
