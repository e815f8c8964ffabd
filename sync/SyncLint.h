// Checks a sync script the way the demo reads it and lists what a demo maker should know before running it
// (vellum_sync lint and timeline, and the demo's edit mode before it takes a changed script).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TStream;
class TSyncDemo;

struct TSyncFinding {
    int Line = 0;
    // Errors end the demo or silently change it; warnings do neither.
    bool Error = true;
    std::string Text;
    // What it is about, where that is known: a part (index into Parts), or a dot (channel index and index
    // into its Dots). A finding on the line of a part or a dot is taken to be about the first one there.
    int Part = -1;
    int Channel = -1;
    int Dot = -1;
};

// Findings in line order. The script is read by the demo's own loader, so what is reported is what runs.
std::vector<TSyncFinding> LintSyncScript(TStream& stream);
// The same, handing back the model the findings refer to.
std::vector<TSyncFinding> LintSyncScript(TStream& stream, TSyncDemo& loaded);
// For a caller that shows only the first errors (the demo's edit mode): the first `keep` errors in line
// order, and in `errorCount` how many there are in all. Nothing else is kept, so that memory stays in step
// with the script whatever it holds; the loader's own findings are not tied to a part or dot.
std::vector<TSyncFinding> LintSyncScriptErrors(TStream& stream, size_t keep, size_t& errorCount);

// The demo part's position in registration order when the registry knows the name (compared upper-cased,
// as the driver does), else -1.
int PartKeyIndex(const std::string& name);
