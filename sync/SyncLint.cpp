// The script checks: loader events seen through its observer, then the loaded model against the demo's parts.
#include "sync/SyncLint.h"

#include "contract/DemoFacts.h"
#include "contract/PartRegistry.h"
#include "platform/Stream.h"
#include "sync/SyncLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

bool IsRegistered(const std::string& name) {
    return PartKeyIndex(name) >= 0;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// Two decimals: the end mark's exact value has a long tail.
std::string Centiseconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

class TSyncLint : public TSyncLoadObserver {
public:
    std::vector<TSyncFinding> Findings;
    std::vector<int> ChannelLines;
    std::vector<std::vector<int>> DotLines;
    std::vector<int> PartLines;
    // A caller that shows only the first errors: warnings are dropped, and of the errors only the first
    // Keep in line order are kept, so that memory stays in step with the script whatever it holds.
    bool ErrorsOnly = false;
    size_t Keep = SIZE_MAX;
    size_t ErrorCount = 0;

    void Report(int line, bool error, std::string text, int part = -1, int channel = -1, int dot = -1) {
        if (error) ++ErrorCount;
        if (ErrorsOnly && !error) return;
        Findings.push_back({line, error, std::move(text), part, channel, dot});
        if (Findings.size() / 2 >= Keep) KeepFirst();
    }
    void ReportPart(size_t part, bool error, std::string text) {
        Report(PartLines[part], error, std::move(text), static_cast<int>(part));
    }
    void ReportDot(size_t channel, size_t dot, bool error, std::string text) {
        Report(DotLines[channel][dot], error, std::move(text), -1, static_cast<int>(channel),
               static_cast<int>(dot));
    }
    // In line order, and in the order reported within a line: the findings kept before any reported since
    // come first among equal lines, and were reported first.
    void KeepFirst() {
        std::stable_sort(Findings.begin(), Findings.end(),
                         [](const TSyncFinding& a, const TSyncFinding& b) { return a.Line < b.Line; });
        if (Findings.size() > Keep) Findings.resize(Keep);
    }

    // The loader's own findings carry a line only; the script's usual one part or dot per line ties most of
    // them to what they are about.
    void LocateByLine() {
        std::map<int, size_t> partOnLine;
        std::map<int, std::pair<size_t, size_t>> dotOnLine;
        for (size_t p = PartLines.size(); p-- > 0;)
            partOnLine[PartLines[p]] = p; // the first part on a line wins
        for (size_t c = DotLines.size(); c-- > 0;) {
            for (size_t d = DotLines[c].size(); d-- > 0;)
                dotOnLine[DotLines[c][d]] = {c, d};
        }
        for (TSyncFinding& finding : Findings) {
            if (finding.Part >= 0 || finding.Channel >= 0) continue;
            if (auto part = partOnLine.find(finding.Line); part != partOnLine.end()) {
                finding.Part = static_cast<int>(part->second);
            } else if (auto dot = dotOnLine.find(finding.Line); dot != dotOnLine.end()) {
                finding.Channel = static_cast<int>(dot->second.first);
                finding.Dot = static_cast<int>(dot->second.second);
            }
        }
    }

    void BlockEnded(const char* keyword, int openLine, int endLine, TSyncBlockEnd how, int depth) override {
        bool top = !*keyword;
        if (how == TSyncBlockEnd::EarlyBrace) {
            if (top) {
                Report(endLine, true,
                       "a \"}\" without its \"{\" at top level ends the loading here; the rest of "
                       "the file is ignored");
            } else {
                Report(openLine, true,
                       std::string(keyword) + " block has a \"}\" before its \"{\"; it ends on line " +
                           std::to_string(endLine) + " and the token there is dropped");
            }
        } else if (how == TSyncBlockEnd::EndOfFile) {
            if (!top) {
                // Whatever follows its "{" was read inside it: later parts or channels are lost in it.
                Report(openLine, true,
                       std::string(keyword) + " block is still open at the end of the file; the rest of the "
                                              "file is read inside it");
            } else if (depth > 0) {
                Report(endLine, false, std::to_string(depth) + " \"{\" at top level never closed");
            }
        }
    }
    void ChannelAdded(int channelIndex, int line) override {
        ChannelLines.resize(static_cast<size_t>(channelIndex) + 1);
        ChannelLines.back() = line;
        DotLines.resize(ChannelLines.size());
    }
    void DotAdded(int channelIndex, int dotIndex, int line) override {
        std::vector<int>& lines = DotLines[static_cast<size_t>(channelIndex)];
        lines.resize(static_cast<size_t>(dotIndex) + 1);
        lines.back() = line;
    }
    void PartAdded(int partIndex, int line) override {
        PartLines.resize(static_cast<size_t>(partIndex) + 1);
        PartLines.back() = line;
    }
    void IndexIgnored(const char* keyword, int line, int32_t index, int32_t count) override {
        Report(line, true,
               std::string(keyword) + " index " + std::to_string(index) + " is outside 1.." +
                   std::to_string(count) + "; the entry is ignored");
    }
    void QuantityLimited(int line, double requested, int32_t stored) override {
        // Cut to the largest count, the dot or part still runs; entries beyond it are reported on their own.
        const bool cut = stored == TMp3SyncTokenizer::MaxQuantity;
        Report(line, !cut,
               "*QUANTITY " + Number(requested) + " is outside 0.." +
                   std::to_string(TMp3SyncTokenizer::MaxQuantity) + "; " + std::to_string(stored) +
                   " is used");
    }
    void ValueMissing(const char* keyword, int line, double used) override {
        if (std::string(keyword) == "*NAME") {
            Report(line, true,
                   "*NAME is not followed by a word or quoted string on its line; the name is empty");
        } else {
            Report(line, true,
                   std::string(keyword) +
                       " is not followed by a number on its line; the number read "
                       "last (" +
                       Number(used) + ") is used");
        }
    }
    void NumberRunsOn(const char* keyword, int line, double value, const std::string& word) override {
        Report(line, false,
               std::string(keyword) + " reads the number " + Number(value) + " and then \"" + word +
                   "\" as a word of its own (a number is digits with an optional point: no exponents, no "
                   "hexadecimal)");
    }
    void CommaAfterNumber(const char* keyword, int line, double value) override {
        Report(line, false,
               std::string(keyword) + " reads the number " + Number(value) +
                   " and stops at the comma; what follows it is ignored (the decimal mark is a point)");
    }
    void FractionRounded(const char* keyword, int line, double value, double used) override {
        Report(line, false,
               std::string(keyword) + " " + Number(value) + " is not a whole number; " + Number(used) +
                   " is used");
    }
    void KeywordIgnored(const std::string& keyword, int line, const char* block) override {
        Report(line, true,
               keyword + " is not read inside " + (*block ? std::string(block) + " block" : "the top level") +
                   "; it is ignored");
    }

    void CheckModel(const TSyncDemo& demo) {
        if (demo.Parts.empty()) Report(1, true, "the script defines no parts; the demo draws nothing");
        size_t channelCount = demo.Channels.size();
        for (size_t p = 0; p < demo.Parts.size(); ++p) {
            const TPart& part = demo.Parts[p];
            std::string label = "part \"" + part.Name + "\"";
            const bool registered = !part.Name.empty() && IsRegistered(part.Name);
            const bool opens = part.Start < part.Stop && part.Stop > 0.0 && part.Start < kEndMarkTime;
            const bool runs = registered && opens;
            if (part.Name.empty()) {
                ReportPart(p, true, "part has no name; it never runs");
            } else if (!registered) {
                ReportPart(p, true, label + " is not a registered demo part; it never runs");
            }
            const std::string window = label + " window " + Number(part.Start) + ".." + Number(part.Stop);
            if (part.Start >= part.Stop) {
                ReportPart(p, true, window + " is never active (start >= stop)");
            } else if (part.Stop <= 0.0) {
                // The show's time starts at 0, and a part runs only strictly inside its window.
                ReportPart(p, false, window + " closes before the show starts at 0; it never opens");
            } else if (part.Start >= kEndMarkTime) {
                ReportPart(p, false,
                           window + " opens after the show ends at " + Centiseconds(kEndMarkTime) +
                               "; it never opens");
            }
            // Once per distinct number: a part may declare a thousand slots and set none of them.
            std::set<int32_t> reported;
            for (int32_t number : part.GetChannelNumbers()) {
                if ((number < 1 || static_cast<size_t>(number) > channelCount) &&
                    reported.insert(number).second) {
                    // The driver looks the channel up only while the part runs.
                    ReportPart(p, runs,
                               label + " listens to channel " + std::to_string(number) + ", outside 1.." +
                                   std::to_string(channelCount) +
                                   (runs ? "; the demo ends when the part is active"
                                         : "; harmless while the part never runs"));
                }
            }
        }
        for (size_t c = 0; c < channelCount; ++c) {
            const std::vector<TSyncDot>& dots = demo.Channels[c].Dots;
            std::string channel = "channel " + std::to_string(c + 1);
            size_t latest = 0; // the dot the driver's repeated search has reached
            for (size_t d = 0; d < dots.size(); ++d) {
                if (dots[d].Quantity == 0) {
                    ReportDot(c, d, true,
                              "dot at " + Number(dots[d].Time) + " on " + channel + " has no values");
                }
                if (d == 0) continue;
                if (dots[d].Time <= dots[latest].Time) {
                    ReportDot(c, d, true,
                              "dot at " + Number(dots[d].Time) + " on " + channel +
                                  " is not later than the dot at " + Number(dots[latest].Time) + " on line " +
                                  std::to_string(DotLines[c][latest]) +
                                  "; the driver skips it when both fall in one frame");
                } else {
                    latest = d;
                }
            }
        }
    }
};

// Bytes EF BB BF, which some editors put first in a UTF-8 file: the loader reads them as the start of the
// first word, and the keyword there as an unknown one. The stream is left where it was.
void CheckByteOrderMark(TStream& stream, TSyncLint& lint) {
    const int64_t start = stream.GetPosition();
    uint8_t head[3] = {0, 0, 0};
    const size_t n = stream.Read(head, sizeof head);
    stream.SetPosition(start);
    if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        lint.Report(1, true,
                    "the file starts with a byte-order mark (bytes EF BB BF); the demo reads it as part of "
                    "the first word, so what follows is misread: save the file without one");
    }
}

} // namespace

int PartKeyIndex(const std::string& name) {
    const std::string upper = UpperCase(name);
    for (int k = 0; k < kPartKeyCount; ++k) {
        if (UpperCase(kPartKeys[k]) == upper) return k;
    }
    return -1;
}

std::vector<TSyncFinding> LintSyncScript(TStream& stream) {
    TSyncDemo loaded;
    return LintSyncScript(stream, loaded);
}

std::vector<TSyncFinding> LintSyncScript(TStream& stream, TSyncDemo& loaded) {
    TSyncLint lint;
    CheckByteOrderMark(stream, lint);
    TMp3SyncTokenizer loader(stream, &lint);
    lint.CheckModel(loader.GetDemo());
    lint.LocateByLine();
    loaded = std::move(loader.GetDemo());
    lint.KeepFirst();
    return std::move(lint.Findings);
}

std::vector<TSyncFinding> LintSyncScriptErrors(TStream& stream, size_t keep, size_t& errorCount) {
    TSyncLint lint;
    lint.ErrorsOnly = true;
    lint.Keep = keep;
    CheckByteOrderMark(stream, lint);
    {
        TMp3SyncTokenizer loader(stream, &lint);
        lint.CheckModel(loader.GetDemo());
    }
    lint.KeepFirst();
    errorCount = lint.ErrorCount;
    return std::move(lint.Findings);
}
