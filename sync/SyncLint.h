// Checks a sync script the way the demo reads it and lists what a demo maker should know before running it
// (vellum_sync lint, and the demo's edit mode before it takes a changed script).
#pragma once

#include <string>
#include <vector>

class TStream;

struct TSyncFinding {
    int Line = 0;
    // Errors end the demo or silently change it; warnings do neither.
    bool Error = true;
    std::string Text;
};

// Findings in line order. The script is read by the demo's own loader, so what is reported is what runs.
std::vector<TSyncFinding> LintSyncScript(TStream& stream);
