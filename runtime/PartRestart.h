// Starting anew only the parts an edit touched, instead of every part: which they are, and bringing the new
// ones to where the others are.
#pragma once

#include "runtime/Show.h"

#include <cstdint>
#include <memory>
#include <vector>

class TSyncDemo;
class TFramePass;
class TFramePassObserver;

// Per script part of `after`, whether an edit from `before` touched its part: a window moved, its channels
// changed, or a channel it listens to sends other signals (a dot's time, its first value, or whether it has
// one). Every window of a touched part's key is flagged (one object plays them all), and so are those of
// the keys that share its state (kSharedStateKeys). Empty when the scripts differ in their parts' number,
// names or order: then every part starts anew.
std::vector<uint8_t> FindTouchedParts(const TSyncDemo& before, const TSyncDemo& after);

// Makes the registered parts of the flagged script parts anew (in registration order, each Init'ed), puts
// them in `parts` in place of the old ones, and plays them through `after` from 0 up to and including
// `time`, drawing nothing: the other parts' frames use up the first paint as in a full pass. Afterwards they
// are where parts that played every frame of a straight run up to `time` are. Needs the rendering context
// current; `observer` (may be nullptr) hears their signals. Returns the pass that played them, for the
// pass that goes on (TFramePass::ContinueFrom).
std::unique_ptr<TFramePass> RestartParts(TPartRegistry& parts, const TPartRegistrar& registerParts,
                                         TDemoContext& context, const TSyncDemo& after,
                                         const std::vector<uint8_t>& touched, double time,
                                         TFramePassObserver* observer);
