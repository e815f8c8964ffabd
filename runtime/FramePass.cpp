// The frame pass shared by the demo's loop and the capture tool.
#include "FramePass.h"

#include "PartRegistry.h"
#include "sync/SyncModel.h"

void DemoFramePass(const TSyncDemo& demo, const TPartRegistry& registry, double time, float frameDelta) {
    bool firstPaint = true;
    const int partCount = static_cast<int>(demo.Parts.size());
    for (int i = 0; i < partCount; ++i) {
        if (!demo.IsPartActive(i, time)) continue;
        const TPart& scriptPart = demo.Parts[static_cast<size_t>(i)];
        TDemoPartClass* part = registry.Find(scriptPart.Name);
        if (!part) continue; // unregistered: no signals, no paint, first paint not used up
        for (int j = 0; j < scriptPart.ChannelCount; ++j) {
            double from = time - static_cast<double>(frameDelta);
            const TSyncDot* dot = nullptr;
            while (demo.FindDot(scriptPart.GetChannelNumber(j) - 1, dot, from, time)) {
                // A dot without values has nothing to send; the search still moves past it.
                if (dot->HasValues()) part->Signal(dot->FirstValue());
                from = dot->Time + 0.0001;
            }
        }
        part->PaintFrame(firstPaint, frameDelta, time);
        firstPaint = false;
    }
}
